#include "uikit/PresetMetaPlate.h"

namespace orbel
{
void PresetMetaPlate::Box::focusGained(FocusChangeType cause)
{
    juce::TextEditor::focusGained(cause);
    repaintPlate();
}

void PresetMetaPlate::Box::focusLost(FocusChangeType cause)
{
    juce::TextEditor::focusLost(cause);
    repaintPlate();
}

void PresetMetaPlate::Box::repaintPlate()
{
    if (auto* plate = getParentComponent())
        plate->repaint();
}
} // namespace orbel
