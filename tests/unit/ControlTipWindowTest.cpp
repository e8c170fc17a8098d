// The editor's tooltip window gives a control's tip only while the control is what the pointer is over: a
// sheet laid over it (an overlay, the save plate) takes the tip away, even though the framework may still
// count the control as under a pointer that has not moved.
#include "uikit/ControlTipWindow.h"

#include <gtest/gtest.h>

namespace
{
struct TippedKey : juce::Component, juce::TooltipClient
{
    juce::String getTooltip() override { return "KEY - does something"; }
};

void pump(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}
} // namespace

TEST(ControlTipWindow, AControlsTipOnlyWhileNothingCoversIt)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs an X display";

    juce::Component window;
    window.setBounds(100, 100, 400, 200);
    TippedKey key;
    key.setBounds(20, 20, 120, 40);
    window.addAndMakeVisible(key);
    window.addToDesktop(0);
    window.setVisible(true);
    window.toFront(true);
    orbel::ControlTipWindow tips(&window, 700);
    pump(300);

    juce::Desktop::setMousePosition(key.getScreenBounds().getCentre());
    pump(300);
    EXPECT_EQ(tips.getTipFor(key), key.getTooltip()) << "the pointer rests on the key";

    juce::Component sheet;
    sheet.setBounds(window.getLocalBounds());
    window.addAndMakeVisible(sheet);
    EXPECT_EQ(tips.getTipFor(key), "") << "a sheet lies over the key";

    sheet.setVisible(false);
    EXPECT_EQ(tips.getTipFor(key), key.getTooltip()) << "the sheet has gone";
}
