#pragma once

#include "uikit/OrbelLookAndFeel.h"

namespace orbel
{
// The kit's popup-menu look: a dark frosted panel with rounded corners, scan lines and a sheen, upper-case
// labels with a dark shadow, an amber bar on ticked rows and right-hand hints with a sub-menu mark.
class MenuLook : public OrbelLookAndFeel
{
  public:
    MenuLook();

    void drawPopupMenuBackgroundWithOptions(juce::Graphics&, int width, int height,
                                            const juce::PopupMenu::Options&) override;
    void drawPopupMenuItemWithOptions(juce::Graphics&, const juce::Rectangle<int>& area, bool isHighlighted,
                                      const juce::PopupMenu::Item&, const juce::PopupMenu::Options&) override;
    void drawPopupMenuSectionHeaderWithOptions(juce::Graphics&, const juce::Rectangle<int>& area,
                                               const juce::String& sectionName,
                                               const juce::PopupMenu::Options&) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSizeWithOptions(const juce::String& text, bool isSeparator,
                                              int standardItemHeight, int& idealWidth, int& idealHeight,
                                              const juce::PopupMenu::Options&) override;
    int getPopupMenuBorderSizeWithOptions(const juce::PopupMenu::Options&) override;
};

// The right-hand text of a row: its shortcut-key text, followed by the sub-menu mark "▸" when it opens one.
juce::String popupHintText(const juce::PopupMenu::Item& item);

// Only the exact hint "ON" stands out; every other hint is dimmed.
juce::Colour popupHintColour(const juce::String& hint);
} // namespace orbel
