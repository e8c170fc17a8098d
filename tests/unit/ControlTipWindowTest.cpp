// The editor's tooltip window, in a window on the X server with the real pointer moved and clicked through it
// (xdotool): a control's tip shows once the pointer rests on it, beside the pointer as the look places it,
// goes on a click and stays away until the pointer moves, and goes when the pointer leaves. It gives a
// control's tip only while the control is what the pointer is over: a sheet laid over it (an overlay, the
// save plate) takes the tip away, even though the framework may still count the control as under a pointer
// that has not moved.
#include "support/WaitFor.h"
#include "uikit/ControlTipWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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

testing::AssertionResult waitFor(const std::string& what, const std::function<bool()>& reached)
{
    return waiting::waitFor(what, reached, pump);
}

// The pointer moved (and clicked) by the X server, as a user's hand would.
void pointerTo(juce::Point<int> screenPosition, const std::string& then = {})
{
    const auto command = "xdotool mousemove " + std::to_string(screenPosition.x) + " " +
                         std::to_string(screenPosition.y) + then;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

class ControlTipWindow : public testing::Test
{
  protected:
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr ||
            std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display";
        window.setBounds(100, 100, 400, 200);
        key.setBounds(20, 20, 120, 40);
        window.addAndMakeVisible(key);
        window.addToDesktop(0);
        window.setVisible(true);
        window.toFront(true);
        tips.setLookAndFeel(&look);
        pump(300);
    }

    void TearDown() override { tips.setLookAndFeel(nullptr); }

    juce::LookAndFeel_V4 look;
    juce::Component window;
    TippedKey key;
    orbel::ControlTipWindow tips{window, 700};
};
} // namespace

TEST_F(ControlTipWindow, AControlsTipOnlyWhileNothingCoversIt)
{
    pointerTo(key.getScreenBounds().getCentre());
    EXPECT_TRUE(
        waitFor("the pointer resting on the key", [&] { return tips.getTipFor(key) == key.getTooltip(); }));

    juce::Component sheet;
    sheet.setBounds(window.getLocalBounds());
    window.addAndMakeVisible(sheet);
    EXPECT_EQ(tips.getTipFor(key), "") << "a sheet lies over the key";

    sheet.setVisible(false);
    EXPECT_EQ(tips.getTipFor(key), key.getTooltip()) << "the sheet has gone";
}

TEST_F(ControlTipWindow, ATipShowsWhereThePointerRestsGoesOnAClickAndWhenThePointerLeaves)
{
    const auto onKey = key.getScreenBounds().getCentre();
    pointerTo(onKey);
    ASSERT_TRUE(waitFor("the key's tip", [&] { return tips.isVisible(); }));
    EXPECT_EQ(tips.getBounds(), look.getTooltipBounds(key.getTooltip(), window.getLocalPoint(nullptr, onKey),
                                                      window.getLocalBounds()))
        << "beside the pointer, where the look places it";
    EXPECT_TRUE(tips.getBounds().intersects(window.getLocalBounds()));

    pointerTo(onKey, " click 1");
    EXPECT_TRUE(waitFor("the tip gone after a click", [&] { return !tips.isVisible(); }));
    // Back only once the pointer moves: looks for over twice the delay find no tip.
    int tipLooks = 0;
    for (int check = 0; check < 16; ++check)
    {
        pump(100);
        tipLooks += tips.isVisible() ? 1 : 0;
    }
    EXPECT_EQ(tipLooks, 0) << "the tip came back under a pointer that has not moved since the click";

    pointerTo(onKey + juce::Point<int>(20, 5));
    EXPECT_TRUE(
        waitFor("the key's tip again once the pointer moved on the key", [&] { return tips.isVisible(); }));

    pointerTo(window.getScreenBounds().getBottomRight() + juce::Point<int>(100, 100));
    EXPECT_TRUE(waitFor("the tip gone once the pointer left the window", [&] { return !tips.isVisible(); }));
}
