#include "editor/SolkEditor.h"

juce::PopupMenu SolkEditor::buildControlMenu(const juce::String&)
{
    return {};
}

void SolkEditor::showControlMenu(const juce::String&) {}
