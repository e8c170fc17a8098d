#include "editor/SolkEditor.h"

juce::PopupMenu SolkEditor::buildMainMenu()
{
    return {};
}

void SolkEditor::showMainMenu() {}

void SolkEditor::badgeClicked() {}
