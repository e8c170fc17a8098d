#include "uikit/MenuTips.h"

#include <functional>

namespace orbel
{
MenuTips::MenuTips(juce::LookAndFeel& tooltipLook, int delay) : look(tooltipLook), delayMs(delay) {}

MenuTips::~MenuTips()
{
    if (window != nullptr)
        window->setLookAndFeel(nullptr);
}

namespace
{
// Owned by the menu's result callback. The framework drops that callback once the menu has closed, and
// also at once, without calling it, when the menu has no rows to show: so a menu counts as closed when its
// callback goes, whichever way it goes.
class OpenMenu
{
  public:
    explicit OpenMenu(std::function<void()> onClosed) : closed(std::move(onClosed)) {}
    ~OpenMenu() { closed(); }
    OpenMenu(const OpenMenu&) = delete;
    OpenMenu& operator=(const OpenMenu&) = delete;

  private:
    std::function<void()> closed;
};
} // namespace

void MenuTips::showMenu(juce::PopupMenu& menu, const juce::PopupMenu::Options& options, bool withTips)
{
    if (!withTips)
    {
        menu.showMenuAsync(options, [](int) {});
        return;
    }
    if (openMenusWithTips++ == 0)
    {
        window = std::make_unique<juce::TooltipWindow>(nullptr, delayMs);
        window->setLookAndFeel(&look);
    }
    auto open = std::make_shared<OpenMenu>(
        [self = juce::WeakReference<MenuTips>(this)]
        {
            if (auto* alive = self.get())
                alive->menuClosed();
        });
    menu.showMenuAsync(options, [open](int) {});
}

void MenuTips::menuClosed()
{
    if (openMenusWithTips == 0 || --openMenusWithTips > 0)
        return;
    window->setLookAndFeel(nullptr);
    window.reset();
}
} // namespace orbel
