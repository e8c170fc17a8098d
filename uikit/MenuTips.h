#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace orbel
{
// Shows popup menus so that their rows' help texts appear. A menu is a desktop window of its own, and a
// tooltip window inside an editor shows tips only for components of the editor's window; so while a menu
// shown with tips is open, a tooltip window of the desktop's, with the given look and delay, shows them.
// It goes when the last such menu closes, or with this object.
class MenuTips
{
  public:
    MenuTips(juce::LookAndFeel& tooltipLook, int delayMs);
    ~MenuTips();

    void showMenu(juce::PopupMenu& menu, const juce::PopupMenu::Options& options, bool withTips);

    // The desktop tooltip window, present while a menu shown with tips is open.
    juce::TooltipWindow* tipWindow() const noexcept { return window.get(); }

  private:
    void menuClosed();

    juce::LookAndFeel& look;
    int delayMs;
    int openMenusWithTips = 0;
    std::unique_ptr<juce::TooltipWindow> window;

    JUCE_DECLARE_WEAK_REFERENCEABLE(MenuTips)
    JUCE_DECLARE_NON_COPYABLE(MenuTips)
};
} // namespace orbel
