// The panel's knobs, crop keys and value bubble, driven with mouse events against a real processor.
#include "PanelControlTestSupport.h"
#include "support/RenderFiles.h"

#include "editor/CropControl.h"
#include "editor/FilmKnob.h"
#include "editor/ValueBubble.h"

#include <gtest/gtest.h>

using namespace paneltest;

namespace
{
// True only when the component takes clicks both for itself and for its children. The bubble does
// so while its typing field is open and stops once a value is applied.
bool interceptsClicks(const juce::Component& c)
{
    bool self = false, children = false;
    c.getInterceptsMouseClicks(self, children);
    return self && children;
}

// Hosts real controls inside a 1200 × 359 parent. They share one ValueBubble and one SolkProcessor
// with its undo manager. Each helper adds a control to knobs or crops, adds it visibly to parent
// and points its bubble at the shared one.
struct Controls : ::testing::Test
{
    Controls()
    {
        // addChildComponent adds the bubble hidden; tests then check that a control makes it
        // visible.
        parent.setSize(1200, 359);
        parent.addChildComponent(bubble);
    }

    std::function<juce::RangedAudioParameter*()> getter(const char* id)
    {
        // Looks the parameter up on every call, so a control for an unknown id gets a getter that
        // returns null, which the no-parameter test relies on.
        return [this, id] { return processor.apvts.getParameter(id); };
    }

    solk::ui::FilmKnob& knob(const char* id, juce::Rectangle<float> bounds = {300.0f, 100.0f, 80.0f, 80.0f})
    {
        const AssetStore::KnobSpec placement{id, bounds, 128, 280.0f, 0.5f};
        auto* made = knobs.add(new solk::ui::FilmKnob(placement, getter(id), &processor.undoManager));
        made->setBounds(bounds.getSmallestIntegerContainer());
        made->bubble = &bubble;
        parent.addAndMakeVisible(made);
        return *made;
    }

    solk::ui::CropControl& crop(const char* id,
                                juce::Rectangle<float> bounds = {500.0f, 200.0f, 60.0f, 40.0f})
    {
        // Every crop uses the k_autogain art with states off and on, whatever parameter id it
        // drives.
        const AssetStore::CropSpec placement{"k_autogain", bounds, {"off", "on"}, "on"};
        auto* made = crops.add(new solk::ui::CropControl(placement, getter(id), &processor.undoManager));
        made->setBounds(bounds.getSmallestIntegerContainer());
        made->bubble = &bubble;
        parent.addAndMakeVisible(made);
        return *made;
    }

    // The normalised value in 0..1, where plainOf gives the parameter's own units.
    float valueOf(const char* id) { return processor.apvts.getParameter(id)->getValue(); }

    // Press, a drag to the midpoint, a drag to the end, then release at the end, all with the same
    // modifiers, so the whole move forms one press-to-release gesture.
    void drag(solk::ui::FilmKnob& k, float fromY, float toY, int extraMods = 0)
    {
        const auto mods = leftWith(extraMods);
        k.mouseDown(mouseAt(k, {40.0f, fromY}, mods));
        k.mouseDrag(mouseAt(k, {40.0f, (fromY + toY) / 2.0f}, mods));
        k.mouseDrag(mouseAt(k, {40.0f, toY}, mods));
        k.mouseUp(mouseAt(k, {40.0f, toY}, mods));
    }

    void wheel(solk::ui::FilmKnob& k, float deltaY, int extraMods = 0)
    {
        juce::MouseWheelDetails details{};
        // Only deltaY is set; every other wheel field stays zero.
        details.deltaY = deltaY;
        k.mouseWheelMove(mouseAt(k, {40.0f, 40.0f}, juce::ModifierKeys(extraMods)), details);
    }

    SolkProcessor processor;
    juce::Component parent;
    solk::ui::ValueBubble bubble;
    juce::OwnedArray<solk::ui::FilmKnob> knobs;
    juce::OwnedArray<solk::ui::CropControl> crops;
};
} // namespace

TEST_F(Controls, DraggingUpCoversTheRangeIn250PhysicalPixelsAsOneGesture)
{
    const struct
    {
        float fromY, toY;
        int mods;
        float expected;
    } cases[] = {
        {200.0f, 75.0f, 0, 0.5f},
        {200.0f, 75.0f, juce::ModifierKeys::shiftModifier, 0.1f},
        {75.0f, 200.0f, 0, 0.0f},
        {400.0f, -400.0f, 0, 1.0f},
    };
    auto& punch = knob("punch");
    for (const auto& c : cases)
    {
        // Each case starts punch at 0 and gets its own GestureLog, so begun and ended count only
        // this drag.
        setPlain(processor, "punch", 0.0f);
        GestureLog gestures(processor);
        drag(punch, c.fromY, c.toY, c.mods);
        EXPECT_NEAR(valueOf("punch"), c.expected, 1e-5f) << c.fromY << " -> " << c.toY << " mods " << c.mods;
        EXPECT_EQ(gestures.begun, 1);
        EXPECT_EQ(gestures.ended, 1);
    }
    EXPECT_TRUE(bubble.isVisible());
    EXPECT_EQ(bubble.getTitle(), "PUNCH");
    // The bubble shows the parameter's own value text, not a value the knob formats itself.
    EXPECT_EQ(bubble.getValueText(), processor.apvts.getParameter("punch")->getCurrentValueAsText());
}

TEST_F(Controls, SnappingToEndsDetentsAndSteps)
{
    auto& output = knob("output");
    output.detents = {0.5f};
    const struct
    {
        float step, in, expected;
    } cases[] = {
        {0.0f, 0.995f, 1.0f},
        {0.0f, 0.005f, 0.0f},
        {0.0f, 0.505f, 0.5f},
        {0.0f, 0.4905f, 0.5f},
        {0.0f, 0.52f, 0.52f},
        {0.0f, 1.7f, 1.0f},
        {0.0f, -0.3f, 0.0f},
        {0.1f, 0.7012f, (12.0f + 4.8f) / 24.0f}, // 4.8288 dB rounds to 4.8 dB
        {0.1f, 0.2496f, (12.0f - 6.0f) / 24.0f}, // -6.0096 dB rounds to -6.0 dB
    };
    for (const auto& c : cases)
    {
        output.valueStep = c.step;
        EXPECT_NEAR(output.snap(c.in), c.expected, 1e-6f) << c.in << " step " << c.step;
    }

    // Every value the wheel or a drag lands on is a whole tenth of a dB.
    output.valueStep = 0.1f;
    setPlain(processor, "output", -12.0f);
    for (int i = 0; i < 12; ++i)
    {
        // Mixes drags of 6.7 pixels with plain and Shift wheel notches. Each result times ten must
        // be a whole number.
        i % 3 == 0 ? drag(output, 100.0f, 93.3f)
                   : wheel(output, 1.0f, i % 2 ? juce::ModifierKeys::shiftModifier : 0);
        const float tenths = plainOf(processor, "output") * 10.0f;
        EXPECT_NEAR(tenths, std::round(tenths), 1e-3f) << plainOf(processor, "output");
    }
}

TEST_F(Controls, WheelStepsOneGesturePerEvent)
{
    auto& mix = knob("mix");
    const struct
    {
        float start, deltaY;
        int mods;
        float expected;
    } cases[] = {
        {0.5f, 1.0f, 0, 0.54f},
        {0.5f, -0.2f, 0, 0.46f},
        {0.5f, 1.0f, juce::ModifierKeys::shiftModifier, 0.508f},
        {0.955f, 1.0f, 0, 1.0f}, // lands at 0.995: snapped to the end
        {0.5f, 0.0f, 0, 0.5f},
    };
    for (const auto& c : cases)
    {
        processor.apvts.getParameter("mix")->setValueNotifyingHost(c.start);
        GestureLog gestures(processor);
        wheel(mix, c.deltaY, c.mods);
        EXPECT_NEAR(valueOf("mix"), c.expected, 1e-5f) << c.start << " by " << c.deltaY;
        // A zero delta moves nothing and opens no gesture.
        EXPECT_EQ(gestures.begun, c.deltaY != 0.0f ? 1 : 0);
    }
}

// Where the wheel's step would be taken back (a choice of a stepped parameter, a knob's value step, a detent,
// an end), a notch moves to the next value the knob holds that way; at the end that way it stays.
TEST_F(Controls, EveryNotchMovesAtLeastOneStep)
{
    const int fine = juce::ModifierKeys::shiftModifier;
    const struct
    {
        const char* id;
        float valueStep;
        std::vector<float> detents;
        float start, deltaY;
        int mods;
        float expected; // in the parameter's own units
    } cases[] = {
        {"ratio", 0.0f, {}, 1.0f, 1.0f, 0, 2.0f},    // 4:1 to 8:1
        {"ratio", 0.0f, {}, 1.0f, -1.0f, 0, 0.0f},   // 4:1 to 2:1
        {"ratio", 0.0f, {}, 3.0f, 1.0f, fine, 4.0f}, // 10:1 to SLAM
        {"ratio", 0.0f, {}, 4.0f, 1.0f, 0, 4.0f},    // SLAM is the end
        {"ratio", 0.0f, {}, 0.0f, -1.0f, 0, 0.0f},   // 2:1 is the end
        {"stmode", 0.0f, {}, 0.0f, 1.0f, 0, 1.0f},   // Stereo to Mid
        {"output", 0.1f, {0.5f}, 0.0f, 1.0f, fine, 0.1f},
        {"output", 0.1f, {0.5f}, 0.0f, -1.0f, fine, -0.1f},
        {"output", 0.1f, {0.5f}, -12.0f, 1.0f, fine, -11.9f},
        {"mix", 1.0f, {}, 100.0f, -1.0f, fine, 99.0f},
        {"mix", 1.0f, {}, 50.0f, 1.0f, 0, 54.0f},    // the wheel's own step
        {"punch", 0.0f, {}, 0.0f, 1.0f, fine, 0.8f}, // no value step: the bare step
        {"input", 0.1f, {}, 5.0f, 1.0f, fine, 5.1f}, // 5.08 rounds to the value step
    };
    for (const auto& c : cases)
    {
        // A new knob for every case, set up with that case's value step and detents. The knobs
        // accumulate in knobs and stay children of parent.
        auto& k = knob(c.id);
        k.valueStep = c.valueStep;
        k.detents = c.detents;
        setPlain(processor, c.id, c.start);
        // For ratio, a plain notch would round back to the same choice, so it moves to the
        // neighbouring choice instead. At 2:1 or SLAM, a notch toward that end leaves the value
        // where it is.
        wheel(k, c.deltaY, c.mods);
        EXPECT_NEAR(plainOf(processor, c.id), c.expected, 1e-4f)
            << c.id << " from " << c.start << " by " << c.deltaY << (c.mods != 0 ? " with Shift" : "");
    }
}

TEST_F(Controls, AltClickAndDoubleClickResetToTheDefault)
{
    auto& input = knob("input");
    auto* parameter = processor.apvts.getParameter("input");
    for (const bool doubleClick : {false, true})
    {
        setPlain(processor, "input", 9.0f);
        GestureLog gestures(processor);
        if (doubleClick)
            input.mouseDoubleClick(mouseAt(input, {40.0f, 40.0f}, juce::ModifierKeys::leftButtonModifier, 2));
        else
            input.mouseDown(mouseAt(input, {40.0f, 40.0f}, leftWith(juce::ModifierKeys::altModifier)));
        EXPECT_FLOAT_EQ(valueOf("input"), parameter->getDefaultValue()) << doubleClick;
        EXPECT_EQ(gestures.begun, 1);
        EXPECT_EQ(gestures.ended, 1);
        EXPECT_TRUE(bubble.isVisible());
    }

    setPlain(processor, "input", 9.0f);
    // A double click with the right button leaves the value at 9.
    input.mouseDoubleClick(mouseAt(input, {40.0f, 40.0f}, rightButton, 2));
    EXPECT_FLOAT_EQ(plainOf(processor, "input"), 9.0f) << "a right double click changes nothing";
}

TEST_F(Controls, RightClickGoesToTheMenuHookOnly)
{
    auto& ratio = knob("ratio");
    auto& autogain = crop("autogain");
    juce::Array<juce::Component*> menus;
    // Both controls share one hook that records which control called it. The parameters must keep
    // their values, so a right click never steps or resets.
    ratio.onRightClick = autogain.onRightClick = [&](solk::ui::PanelControl& c) { menus.add(&c); };
    const float ratioBefore = valueOf("ratio"), autogainBefore = valueOf("autogain");

    click(ratio, {40.0f, 40.0f}, rightButton);
    click(autogain, {10.0f, 10.0f}, rightButton);

    EXPECT_EQ(menus, (juce::Array<juce::Component*>{&ratio, &autogain}));
    EXPECT_EQ(valueOf("ratio"), ratioBefore);
    EXPECT_EQ(valueOf("autogain"), autogainBefore);
}

TEST_F(Controls, TypingAValue)
{
    auto& output = knob("output");
    setPlain(processor, "output", 3.5f);
    // Ctrl-click opens the bubble's typing field and returns it; a null result means no field
    // opened.
    const auto ctrlClick = [&]
    {
        output.mouseDown(mouseAt(output, {40.0f, 40.0f}, leftWith(juce::ModifierKeys::ctrlModifier)));
        return bubble.typingField();
    };

    auto* field = ctrlClick();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getText(), "+3.5") << "the number without its unit";
    EXPECT_EQ(bubble.getTitle(), "OUTPUT");
    EXPECT_TRUE(bubble.isVisible());
    // While the field is open the bubble takes clicks, so clicks on the field reach it.
    EXPECT_TRUE(interceptsClicks(bubble));

    // Escape keeps the value; Return on an empty field too.
    field->setText("-7", false);
    field->onEscapeKey();
    EXPECT_FALSE(bubble.isTyping());
    EXPECT_FLOAT_EQ(plainOf(processor, "output"), 3.5f);
    field = ctrlClick();
    // Text of only spaces counts as empty, so Return leaves 3.5.
    field->setText("   ", false);
    field->onReturnKey();
    EXPECT_FLOAT_EQ(plainOf(processor, "output"), 3.5f);

    // Return applies in one gesture; clicking elsewhere (focus lost) applies too.
    GestureLog gestures(processor);
    field = ctrlClick();
    // Spaces around the number are trimmed before parsing.
    field->setText(" -7.25 ", false);
    field->onReturnKey();
    EXPECT_FLOAT_EQ(plainOf(processor, "output"), -7.25f);
    EXPECT_EQ(gestures.begun, 1);
    EXPECT_EQ(bubble.getValueText(), processor.apvts.getParameter("output")->getCurrentValueAsText());
    // After applying, the bubble stops taking clicks again.
    EXPECT_FALSE(interceptsClicks(bubble));
    field = ctrlClick();
    field->setText("99", false);
    field->onFocusLost();
    EXPECT_FLOAT_EQ(plainOf(processor, "output"), 12.0f) << "clamped to the range";

    // While typing, the bubble ignores other controls and hide requests.
    field = ctrlClick();
    auto& mix = knob("mix", {600.0f, 100.0f, 60.0f, 60.0f});
    mix.showBubble();
    bubble.hideAfter(0);
    bubble.timerCallback();
    EXPECT_EQ(bubble.getTitle(), "OUTPUT");
    // Full alpha shows that the hide request started no fade.
    EXPECT_EQ(bubble.shownAlpha(), 1.0f);
    field->onEscapeKey();
    // The field is closed and messages are pumped before the fixture is torn down.
    pumpMessages();
}

TEST_F(Controls, CropClicksStepThroughTheStates)
{
    auto& autogain = crop("autogain");
    // outside lies left of the control, so a release there is off it.
    const juce::Point<float> inside{10.0f, 10.0f}, outside{-30.0f, 10.0f};
    setPlain(processor, "autogain", 0.0f);
    autogain.updateFromParameter();
    EXPECT_EQ(autogain.stateIndex(), 0);

    click(autogain, inside);
    EXPECT_EQ(valueOf("autogain"), 1.0f);
    EXPECT_EQ(autogain.stateIndex(), 1);
    EXPECT_EQ(bubble.getTitle(), "AUTO GAIN");
    click(autogain, inside);
    EXPECT_EQ(valueOf("autogain"), 0.0f);

    autogain.mouseDown(mouseAt(autogain, inside));
    autogain.mouseUp(mouseAt(autogain, outside));
    // A press inside followed by a release outside does not count as a click, so autogain stays 0.
    EXPECT_EQ(valueOf("autogain"), 0.0f) << "released outside";

    // An owner's click action replaces the stepping; its state function wins over the parameter.
    int clicks = 0;
    autogain.onClick = [&](const juce::MouseEvent&) { ++clicks; };
    // isOn returns 7, beyond the two states, and stateIndex clamps it to the last index, 1.
    autogain.isOn = [] { return 7; };
    click(autogain, inside);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(valueOf("autogain"), 0.0f);
    EXPECT_EQ(autogain.stateIndex(), 1) << "clamped to the last state";
}

TEST_F(Controls, WithoutAParameterNothingChangesAndNoBubbleShows)
{
    auto& lost = knob("nosuchparameter");
    // An empty id finds no parameter.
    auto& lamp = crop("");
    GestureLog gestures(processor);
    drag(lost, 200.0f, 0.0f);
    wheel(lost, 1.0f);
    lost.mouseDoubleClick(mouseAt(lost, {40.0f, 40.0f}, juce::ModifierKeys::leftButtonModifier, 2));
    click(lamp, {10.0f, 10.0f});
    EXPECT_EQ(gestures.begun, 0);
    EXPECT_FALSE(bubble.isVisible());
    EXPECT_EQ(lamp.stateIndex(), 1) << "the still state";

    int clicks = 0;
    lamp.onClick = [&](const juce::MouseEvent&) { ++clicks; };
    click(lamp, {10.0f, 10.0f});
    // onClick still fires without a parameter, because the owner's action replaces the stepping.
    EXPECT_EQ(clicks, 1);
}

TEST_F(Controls, EachGestureIsOneUndoStep)
{
    auto& punch = knob("punch");
    auto& autogain = crop("autogain");
    setPlain(processor, "punch", 0.0f);
    setPlain(processor, "autogain", 1.0f);
    processor.undoManager.clearUndoHistory();

    drag(punch, 200.0f, 75.0f); // 50
    wheel(punch, 1.0f);         // 54
    click(autogain, {10.0f, 10.0f});
    punch.mouseDown(mouseAt(punch, {40.0f, 40.0f}, leftWith(juce::ModifierKeys::altModifier))); // back to 50

    const struct
    {
        const char* id;
        float plain;
    } afterEachUndo[] = {{"punch", 54.0f}, {"autogain", 1.0f}, {"punch", 50.0f}, {"punch", 0.0f}};
    for (const auto& step : afterEachUndo)
    {
        processor.platform.undo();
        EXPECT_FLOAT_EQ(plainOf(processor, step.id), step.plain) << step.id;
    }
}

TEST_F(Controls, BubbleStaysInsideItsParent)
{
    auto* parameter = processor.apvts.getParameter("mix");
    const struct
    {
        juce::Rectangle<float> area;
        bool atLeft, atTop, atRight;
    } cases[] = {
        {{0.0f, 5.0f, 20.0f, 20.0f}, true, true, false},
        {{1190.0f, 300.0f, 10.0f, 10.0f}, false, false, true},
        {{600.0f, 200.0f, 40.0f, 40.0f}, false, false, false},
    };
    for (const auto& c : cases)
    {
        bubble.showFor(parent, c.area, *parameter);
        const auto b = bubble.getBounds();
        EXPECT_EQ(b.getHeight(), 27);
        EXPECT_EQ(b.getX() == 2, c.atLeft) << b.toString();
        EXPECT_EQ(b.getY() == 2, c.atTop) << b.toString();
        // 1198 is 2 pixels in from the parent's width of 1200; one pixel of rounding is allowed.
        EXPECT_EQ(b.getRight() >= 1198 - 1 && b.getRight() <= 1198 + 1, c.atRight) << b.toString();
        if (!c.atTop)
        {
            EXPECT_EQ(b.getY(), juce::roundToInt(c.area.getY()) - 33);
        }
        if (!c.atLeft && !c.atRight)
        {
            // Unless clamped at a side, the bubble is centred over the area.
            EXPECT_NEAR(b.getCentreX(), c.area.getCentreX(), 1.0f);
        }
    }
}

TEST_F(Controls, BubbleFadesInThenOutAndHides)
{
    knob("ratio").showBubble();
    EXPECT_TRUE(bubble.isVisible());
    EXPECT_EQ(bubble.shownAlpha(), 0.0f);
    // The fade-in adds 1/6 per tick and reaches full alpha at tick 6; ticks 7 and 8 stay at 1.
    for (int tick = 1; tick <= 8; ++tick)
    {
        bubble.timerCallback();
        EXPECT_NEAR(bubble.shownAlpha(), juce::jmin(1.0f, tick / 6.0f), 1e-5f);
    }
    bubble.hideAfter(0);
    // After hideAfter(0), five ticks still leave the bubble visible, and the sixth hides it with
    // alpha back at 0.
    for (int tick = 0; tick < 5; ++tick)
        bubble.timerCallback();
    EXPECT_TRUE(bubble.isVisible());
    bubble.timerCallback();
    EXPECT_FALSE(bubble.isVisible());
    EXPECT_EQ(bubble.shownAlpha(), 0.0f);

    // A new showing cancels a pending hide.
    knob("mix").showBubble();
    bubble.hideAfter(0);
    // showBubble after hideAfter cancels the hide, so ten ticks end at full alpha.
    knobs.getLast()->showBubble();
    for (int tick = 0; tick < 10; ++tick)
        bubble.timerCallback();
    EXPECT_EQ(bubble.shownAlpha(), 1.0f);
}

namespace
{
// Largest difference of any channel between two images of one size.
int largestDifference(const juce::Image& a, const juce::Image& b)
{
    // Compares red, green and blue only; alpha is ignored. b is read at a's coordinates, so it
    // must be at least as large as a.
    int largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt(x, y), q = b.getPixelAt(x, y);
            largest = juce::jmax(largest, std::abs(p.getRed() - q.getRed()),
                                 std::abs(p.getGreen() - q.getGreen()), std::abs(p.getBlue() - q.getBlue()));
        }
    return largest;
}
} // namespace

TEST_F(Controls, KnobShowsTheFrameOfItsValueAfterAChangeElsewhere)
{
    auto& store = AssetStore::instance();
    const auto* placement = store.findKnobSpec("punch");
    ASSERT_NE(placement, nullptr);
    auto& punch = knob("punch", placement->bounds);
    // The width must be 80 to match the 80 × 80 frames fetched below.
    ASSERT_EQ(punch.getWidth(), 80);

    const struct
    {
        float value;
        int frame;
    } cases[] = {{0.0f, 0}, {0.5f, 64}, {1.0f, 127}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(punch.frameIndexFor(c.value), c.frame);
        processor.apvts.getParameter("punch")->setValueNotifyingHost(c.value);
        punch.updateFromParameter();
        const auto drawn = punch.createComponentSnapshot(punch.getLocalBounds(), true, 1.0f);
        const auto frame = store.getFrame("punch", c.frame, 80, 80, 1.0f);
        // The drawn knob must match the stored frame for its value within 2 on every channel.
        EXPECT_LE(largestDifference(drawn, frame), 2) << "value " << c.value;
    }
}

TEST_F(Controls, HalfOpaqueStateIsDrawnOverTheFirstState)
{
    auto& store = AssetStore::instance();
    const auto* placement = store.findStateCrop("k_autogain");
    ASSERT_NE(placement, nullptr);
    const int w = juce::roundToInt(placement->bounds.getWidth()),
              h = juce::roundToInt(placement->bounds.getHeight());
    auto* made = crops.add(new solk::ui::CropControl(*placement, getter("autogain"), &processor.undoManager));
    made->setBounds(placement->bounds.getSmallestIntegerContainer());
    parent.addAndMakeVisible(made);

    const auto off = store.getImage("k_autogain_off", w, h, 1.0f),
               on = store.getImage("k_autogain_on", w, h, 1.0f);
    const auto draw = [&](float opacity)
    {
        // opacity is a function the control calls; updateFromParameter refreshes it before the
        // snapshot.
        made->opacity = [opacity] { return opacity; };
        made->updateFromParameter();
        return made->createComponentSnapshot(made->getLocalBounds(), true, 1.0f);
    };
    setPlain(processor, "autogain", 1.0f);
    EXPECT_LE(largestDifference(draw(1.0f), on), 2);
    const auto half = draw(0.5f);
    writeRender(half, "crop_autogain_half");
    int largest = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // The expected half-opaque picture is each off pixel blended halfway toward on. Only
            // red is compared, within 3.
            const auto blended = off.getPixelAt(x, y).interpolatedWith(on.getPixelAt(x, y), 0.5f);
            largest = juce::jmax(largest, std::abs(half.getPixelAt(x, y).getRed() - blended.getRed()));
        }
    EXPECT_LE(largest, 3);
    // A difference above 20 from the lit picture shows that the half opacity really dims it.
    EXPECT_GT(largestDifference(half, on), 20) << "the lit picture is really dimmed";

    setPlain(processor, "autogain", 0.0f);
    EXPECT_LE(largestDifference(draw(0.5f), off), 2) << "the first state is always opaque";
}
