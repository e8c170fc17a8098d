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

juce::Array<juce::Component*> desktopWindows()
{
    juce::Array<juce::Component*> windows;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        windows.add(desktop.getComponent(i));
    return windows;
}

// Shows a menu with tips and returns the window that appeared for it.
juce::Component* showAndFind(orbel::MenuTips& tips, juce::PopupMenu& menu, juce::Point<int> where)
{
    const auto before = desktopWindows();
    tips.showMenu(menu, at(where.x, where.y), true);
    for (auto* window : desktopWindows())
        if (!before.contains(window) && window != tips.tipWindow())
            return window;
    return nullptr;
}

// Escape on one menu's window closes that menu only, as a user's Escape does.
void closeWithEscape(juce::Component* menuWindow)
{
    ASSERT_NE(menuWindow, nullptr);
    EXPECT_TRUE(menuWindow->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    pump();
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

TEST(MenuTips, TheTipWindowGoesWithTheLastMenuWhicheverClosesFirst)
{
    orbel::TooltipLook look;
    orbel::MenuTips tips(look, 700);
    auto first = oneRowMenu(), second = oneRowMenu();

    auto* firstWindow = showAndFind(tips, first, {100, 100});
    auto* secondWindow = showAndFind(tips, second, {300, 100});
    auto* window = tips.tipWindow();
    ASSERT_NE(window, nullptr);

    closeWithEscape(firstWindow);
    EXPECT_FALSE(desktopWindows().contains(firstWindow)) << "the first menu closed";
    ASSERT_TRUE(desktopWindows().contains(secondWindow)) << "the second menu is still open";
    EXPECT_EQ(tips.tipWindow(), window) << "the second menu still shows tips";

    closeWithEscape(secondWindow);
    EXPECT_EQ(tips.tipWindow(), nullptr);
}

// The framework shows no window for a menu without rows, and never calls back for it.
TEST(MenuTips, AMenuWithoutRowsLeavesNoTipWindowBehind)
{
    orbel::TooltipLook look;
    orbel::MenuTips tips(look, 700);
    juce::PopupMenu empty;

    tips.showMenu(empty, at(100, 100), true);
    pump();
    EXPECT_EQ(tips.tipWindow(), nullptr) << "alone";

    auto rows = oneRowMenu();
    auto* rowsWindow = showAndFind(tips, rows, {100, 100});
    tips.showMenu(empty, at(300, 100), true);
    ASSERT_NE(tips.tipWindow(), nullptr) << "the menu with rows still shows tips";
    closeWithEscape(rowsWindow);
    EXPECT_EQ(tips.tipWindow(), nullptr) << "beside a menu with rows";
}
