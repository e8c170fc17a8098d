// The desktop tooltip window that shows menu rows' help texts: there while a menu shown with tips is open,
// with the tooltip look, and gone with the last such menu.
#include "uikit/MenuTips.h"
#include "uikit/TooltipLook.h"

#include <gtest/gtest.h>

namespace
{
void pump()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
}

juce::PopupMenu oneRowMenu()
{
    juce::PopupMenu menu;
    menu.addItem("Row", [] {});
    return menu;
}

juce::PopupMenu::Options at(int x, int y)
{
    return juce::PopupMenu::Options().withTargetScreenArea({x, y, 1, 1});
}
} // namespace

TEST(MenuTips, ADesktopTipWindowLivesExactlyWhileMenusWithTipsAreOpen)
{
    orbel::TooltipLook look;
    orbel::MenuTips tips(look, 700);
    auto first = oneRowMenu(), second = oneRowMenu();

    tips.showMenu(first, at(100, 100), true);
    auto* window = tips.tipWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getParentComponent(), nullptr) << "a desktop window, as the menus are";
    EXPECT_EQ(&window->getLookAndFeel(), &look);
    EXPECT_FALSE(window->isVisible()) << "nothing shows before a tip is due";

    tips.showMenu(second, at(300, 100), true);
    EXPECT_EQ(tips.tipWindow(), window) << "one window for all open menus";

    juce::PopupMenu::dismissAllActiveMenus();
    pump();
    EXPECT_EQ(tips.tipWindow(), nullptr);

    tips.showMenu(first, at(100, 100), false);
    EXPECT_EQ(tips.tipWindow(), nullptr) << "tips off: no window";
    juce::PopupMenu::dismissAllActiveMenus();
    pump();
}
