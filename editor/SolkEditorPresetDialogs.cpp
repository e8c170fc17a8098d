#include "editor/SolkEditor.h"

void SolkEditor::showSaveAs() {}

void SolkEditor::saveAsWith(const juce::String&, const juce::String&, const juce::StringArray&,
                            const juce::String&, bool)
{
}

void SolkEditor::savePreset() {}

void SolkEditor::showEditMeta(const juce::String&) {}

void SolkEditor::loadPresetFile() {}

void SolkEditor::savePresetFile() {}

void SolkEditor::showAlert(const juce::String&) {}
