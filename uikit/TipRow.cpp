#include "uikit/TipRow.h"

namespace orbel
{
TipRow::TipRow(const juce::PopupMenu::Item& itemToShow, const juce::String& tip)
    : juce::PopupMenu::CustomComponent(true), item(itemToShow)
{
    // The row stands in for the item: holding itself through the copy would keep both alive forever.
    item.customComponent = nullptr;
    setTooltip(tip);
}

void TipRow::getIdealSize(int& idealWidth, int& idealHeight)
{
    getLookAndFeel().getIdealPopupMenuItemSizeWithOptions(item.text, false, -1, idealWidth, idealHeight,
                                                          juce::PopupMenu::Options());
}

void TipRow::paint(juce::Graphics& g)
{
    getLookAndFeel().drawPopupMenuItemWithOptions(g, getLocalBounds(), isItemHighlighted() && item.isEnabled,
                                                  item, juce::PopupMenu::Options());
}
} // namespace orbel
