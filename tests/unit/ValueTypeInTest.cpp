// Values typed into the panel's value bubble on a real processor: numbers apply as one gesture and one
// undo step; a text that names no value, or the pre-filled text left as it was, changes nothing at all.
// gtest first: the X headers below define names it uses (None).
#include <gtest/gtest.h>

// Makes JUCE's GUI headers bring in the X11 declarations that closeField uses to move the X focus
// away.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "PanelControlTestSupport.h"
#include "SolkPanelTestAccess.h"
#include "tests/support/TypedTextCases.h"

#include <gtest/gtest.h>

#include <optional>

using namespace paneltest;

using Access = marqen::ui::SolkPanelTestAccess;

namespace
{
// One typed text on one parameter. The table expects results per parameter: "-3.5" gives 0 on
// input but -3.5 on output, "1e3" gives 10 on input, and ratio takes "SLAM" or "8:1" but refuses a
// bare "4".
struct Case
{
    const char* id;
    float startPlain;
    const char* typed;
    std::optional<float> expectedPlain; // nothing: the value stays
};

const Case cases[] = {
    {"input", 7.0f, "abc", {}},       {"input", 7.0f, "", {}},
    {"input", 7.0f, " ", {}},         {"input", 7.0f, "-", {}},
    {"input", 7.0f, ".", {}},         {"input", 7.0f, "x2", {}},
    {"release", 70.0f, "abc", {}},    {"release", 70.0f, "ms", {}},
    {"release", 70.0f, "%", {}},      {"output", 6.0f, "dB", {}},
    {"output", 6.0f, "-dB", {}},      {"mix", 40.0f, "%", {}},
    {"ratio", 1.0f, "abc", {}},       {"ratio", 1.0f, "4", {}},
    {"input", 7.0f, "2.5", 2.5f},     {"input", 7.0f, " .5 ", 0.5f},
    {"input", 7.0f, "1e3", 10.0f},    {"input", 7.0f, "-3.5", 0.0f},
    {"output", 6.0f, "-3.5", -3.5f},  {"output", 0.0f, "12 dB", 12.0f},
    {"output", 6.0f, "+2", 2.0f},     {"release", 70.0f, "1200 ms", 0.0f},
    {"release", 70.0f, "25%", 25.0f}, {"mix", 40.0f, "80 %", 80.0f},
    {"ratio", 1.0f, "SLAM", 4.0f},    {"ratio", 1.0f, "8:1", 2.0f},
    {"ratio", 1.0f, "slam", 4.0f},
};

// Used in SCOPED_TRACE, so a failure names the parameter and the exact typed text.
juce::String describe(const Case& c)
{
    return juce::String(c.id) + " <- \"" + c.typed + "\"";
}

// One gesture and one undo step to the expected value, or nothing at all.
void expectTypedOutcome(SolkProcessor& processor, const char* id, float normalisedBefore,
                        const GestureLog& gestures, std::optional<float> expectedPlain, float tolerance)
{
    if (expectedPlain.has_value())
    {
        EXPECT_NEAR(plainOf(processor, id), *expectedPlain, tolerance);
        EXPECT_EQ(gestures.begun, 1);
        EXPECT_EQ(gestures.ended, 1);
        EXPECT_TRUE(processor.platform.canUndo());
    }
    else
    {
        // The normalised value is compared exactly, since a text that names no value may not even
        // move it by rounding.
        EXPECT_EQ(processor.apvts.getParameter(id)->getValue(), normalisedBefore);
        EXPECT_EQ(gestures.begun, 0);
        EXPECT_EQ(gestures.ended, 0);
        EXPECT_FALSE(processor.platform.canUndo());
        // Besides canUndo, no action may be left pending in the undo manager's current
        // transaction.
        EXPECT_EQ(processor.undoManager.getNumActionsInCurrentTransaction(), 0);
    }
}
} // namespace

TEST(ValueTypeIn, NumbersApplyAndTextWithoutOneChangesNothing)
{
    // Each case gets a fresh processor and panel, so gestures and undo history of one case can't
    // reach the next.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(describe(c));
        SolkProcessor processor;
        // The translator hands back each key unchanged.
        marqen::ui::SolkPanel panel{processor, [](const juce::String& key) { return key; }};
        panel.setBounds(0, 0, 1200, 359);
        setPlain(processor, c.id, c.startPlain);
        processor.apvts.copyState(); // the start value is in the tree, not an undo step of the test's
        // The undo history starts empty, so canUndo afterwards can only reflect the typed value.
        processor.undoManager.clearUndoHistory();
        const float before = processor.apvts.getParameter(c.id)->getValue();

        GestureLog gestures(processor);
        panel.showBubbleFor(c.id);
        auto& bubble = Access::bubble(panel);
        ASSERT_TRUE(bubble.isTyping());
        // setText with false sends no change message. Calling onReturnKey directly runs the
        // callback the bubble set for Return without a key event.
        bubble.typingField()->setText(c.typed, false);
        bubble.typingField()->onReturnKey();
        // Lets any queued work from closing the bubble run before the state is read.
        pumpMessages();
        // copyState flushes the parameter values into the state tree again, after the typed value.
        processor.apvts.copyState();

        EXPECT_FALSE(bubble.isTyping());
        expectTypedOutcome(processor, c.id, before, gestures, c.expectedPlain, 1e-4f);
    }
}

namespace
{
// Here Return goes through the field's keyPressed, the path a real key takes. The text is read as
// UTF-8, so the table's std::string cases can hold bytes beyond ASCII.
void typeAndPressReturn(solk::ui::ValueBubble& bubble, const std::string& typed)
{
    auto* field = bubble.typingField();
    field->setText(juce::String::fromUTF8(typed.data(), static_cast<int>(typed.size())), false);
    field->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
}
} // namespace

// Runs the shared table of typed texts. Each entry carries its own start value, expected result
// and tolerance.
TEST(ValueTypeIn, TheTableOfTypedTextsThroughTheValueField)
{
    for (const auto& c : typedtext::cases())
    {
        SCOPED_TRACE(typedtext::describe(c));
        SolkProcessor processor;
        marqen::ui::SolkPanel panel{processor, [](const juce::String& key) { return key; }};
        panel.setBounds(0, 0, 1200, 359);
        setPlain(processor, c.parameter.id, static_cast<float>(c.parameter.start));
        processor.apvts.copyState();
        processor.undoManager.clearUndoHistory();
        const float before = processor.apvts.getParameter(c.parameter.id)->getValue();

        GestureLog gestures(processor);
        panel.showBubbleFor(c.parameter.id);
        auto& bubble = Access::bubble(panel);
        ASSERT_TRUE(bubble.isTyping());
        typeAndPressReturn(bubble, c.typed);
        pumpMessages();
        processor.apvts.copyState();

        EXPECT_FALSE(bubble.isTyping());
        expectTypedOutcome(processor, c.parameter.id, before, gestures, c.plain, c.tolerance);
    }
}

namespace
{
// Without a primary display the window can't go on screen, so the click and focus-loss ways are
// left out.
bool haveDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

// The panel in a window of its own that, like the editor, takes the keyboard focus when a click lands
// outside the panel's controls.
struct PanelOnScreen
{
    // The window is 60 pixels taller than the panel, and the panel sits at its bottom. This leaves
    // a strip at the top where a click lands on the window itself, which wants the keyboard focus.
    PanelOnScreen()
    {
        window.setWantsKeyboardFocus(true);
        window.setSize(1200, 419);
        panel.setBounds(0, 60, 1200, 359);
        window.addAndMakeVisible(panel);
        window.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        window.setVisible(true);
        // Lets the window come up before any test uses it.
        pumpMessages();
    }

    ~PanelOnScreen() { window.removeFromDesktop(); }

    // Sends a press and a release 1 ms apart straight to the peer. The point (20, 20) lies in the
    // 60-pixel strip above the panel.
    void clickAbovePanel()
    {
        auto* peer = window.getPeer();
        const juce::Point<float> where{20.0f, 20.0f};
        const auto now = juce::Time::currentTimeMillis();
        peer->handleMouseEvent(
            juce::MouseInputSource::InputSourceType::mouse, where, juce::ModifierKeys::leftButtonModifier,
            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now);
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, where, juce::ModifierKeys(),
                               juce::MouseInputSource::defaultPressure,
                               juce::MouseInputSource::defaultOrientation, now + 1);
    }

    SolkProcessor processor;
    juce::Component window;
    marqen::ui::SolkPanel panel{processor, [](const juce::String& key) { return key; }};
};

enum class Closing
{
    returnKey,
    clickElsewhere,
    windowLosesFocus
};

// Names the way of closing for the trace text.
const char* nameOf(Closing way)
{
    switch (way)
    {
    case Closing::returnKey:
        return "Return";
    case Closing::clickElsewhere:
        return "a click elsewhere";
    case Closing::windowLosesFocus:
        return "the window losing the focus";
    }
    // Reached only by a value outside the three enumerators.
    return "";
}

// Closes the typing field in the given way, then pumps messages so the bubble's own closing work
// is done before the caller checks it.
void closeField(PanelOnScreen& screen, Closing way)
{
    auto* field = Access::bubble(screen.panel).typingField();
    if (way == Closing::returnKey)
        field->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    else if (way == Closing::clickElsewhere)
        screen.clickAbovePanel();
    else
    {
        // The X focus leaves for another program's window, then the window hears that it lost it: a focus
        // still in the window would be the host's window around an editor, which the editor takes back.
        if (auto* display = juce::XWindowSystem::getInstance()->getDisplay())
        {
            // Holds the X display lock around both X calls. xSync makes the focus change reach the
            // server before the peer is told of the loss.
            const juce::XWindowSystemUtilities::ScopedXLock lock;
            juce::X11Symbols::getInstance()->xSetInputFocus(display, None, RevertToNone, CurrentTime);
            juce::X11Symbols::getInstance()->xSync(display, False);
        }
        screen.window.getPeer()->handleFocusLoss();
    }
    pumpMessages();
}
} // namespace

// The prefilled text is a rounded form of the start value: input at 7.04 shows "7.0" and output at
// 0.25 shows "+0.2". Committing it as shown would move the value, so the value must stay exactly
// as it was whichever way the field closes.
TEST(ValueTypeIn, TextLeftAsPrefilledChangesNothingHoweverTheFieldCloses)
{
    const struct
    {
        const char* id;
        float startPlain;
        const char* prefilled;
        const char* edit;
        float editedPlain;
    } cases[] = {
        {"release", 50.0f, "219", "25%", 25.0f}, {"mix", 40.4f, "40", "60", 60.0f},
        {"input", 7.04f, "7.0", "3", 3.0f},      {"output", 0.25f, "+0.2", "-1", -1.0f},
        {"schpf", 3.0f, "120", "Off", 0.0f},
    };
    // Return works without a screen, while the other two ways need a real window.
    std::vector<Closing> ways{Closing::returnKey};
    if (haveDisplay())
        ways.insert(ways.end(), {Closing::clickElsewhere, Closing::windowLosesFocus});

    for (const auto way : ways)
        for (const auto& c : cases)
        {
            SCOPED_TRACE(juce::String(c.id) + " closed by " + nameOf(way));
            PanelOnScreen screen;
            auto& processor = screen.processor;
            setPlain(processor, c.id, c.startPlain);
            processor.apvts.copyState();
            processor.undoManager.clearUndoHistory();
            auto* parameter = processor.apvts.getParameter(c.id);
            const float before = parameter->getValue();
            auto& bubble = Access::bubble(screen.panel);

            GestureLog gestures(processor);
            // Opening and closing twice shows that a second opening leaves no gesture or undo step
            // either.
            for (int opening = 0; opening < 2; ++opening)
            {
                screen.panel.showBubbleFor(c.id);
                ASSERT_TRUE(bubble.isTyping());
                EXPECT_EQ(bubble.typingField()->getText(), c.prefilled);
                // Only the click and focus-loss ways depend on the field holding the keyboard
                // focus.
                if (way != Closing::returnKey)
                {
                    ASSERT_TRUE(bubble.typingField()->hasKeyboardFocus(false));
                }
                closeField(screen, way);
                ASSERT_FALSE(bubble.isTyping());
            }
            // Flushes the values into the tree before comparing with the value from before the
            // openings.
            processor.apvts.copyState();
            EXPECT_EQ(parameter->getValue(), before);
            EXPECT_EQ(gestures.begun, 0);
            EXPECT_EQ(gestures.ended, 0);
            EXPECT_FALSE(processor.platform.canUndo());
            EXPECT_EQ(processor.undoManager.getNumActionsInCurrentTransaction(), 0);

            // The same way of closing applies a text that was edited.
            screen.panel.showBubbleFor(c.id);
            bubble.typingField()->setText(c.edit, false);
            closeField(screen, way);
            // One gesture counted since the log began means both untouched openings added none.
            EXPECT_NEAR(plainOf(processor, c.id), c.editedPlain, 1e-4f);
            EXPECT_EQ(gestures.begun, 1);
        }
}
