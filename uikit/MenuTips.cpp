#include "uikit/MenuTips.h"

namespace orbel
{
MenuTips::MenuTips(juce::LookAndFeel& tooltipLook, int delay) : look(tooltipLook), delayMs(delay) {}

MenuTips::~MenuTips()
{
    if (window != nullptr)
        window->setLookAndFeel(nullptr);
}

void MenuTips::showMenu(juce::PopupMenu& menu, const juce::PopupMenu::Options& options, bool withTips)
{
    if (withTips && openMenusWithTips++ == 0)
    {
        window = std::make_unique<juce::TooltipWindow>(nullptr, delayMs);
        window->setLookAndFeel(&look);
    }
    menu.showMenuAsync(options,
                       [self = juce::WeakReference<MenuTips>(this), withTips](int)
                       {
                           if (auto* alive = self.get(); alive != nullptr && withTips)
                               alive->menuClosed();
                       });
}

void MenuTips::menuClosed()
{
    if (openMenusWithTips == 0 || --openMenusWithTips > 0)
        return;
    window->setLookAndFeel(nullptr);
    window.reset();
}
} // namespace orbel
