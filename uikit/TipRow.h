#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orbel
{
// A menu row that paints exactly like a plain row of the current look and shows a help text as a tooltip
// while the pointer rests on it. Clicking it triggers its item like a plain row.
class TipRow : public juce::PopupMenu::CustomComponent, public juce::SettableTooltipClient
{
  public:
    TipRow(const juce::PopupMenu::Item& item, const juce::String& tip);

    void getIdealSize(int& idealWidth, int& idealHeight) override;
    void paint(juce::Graphics& g) override;

    const juce::PopupMenu::Item& shownItem() const noexcept { return item; }

  private:
    juce::PopupMenu::Item item;
};
} // namespace orbel
