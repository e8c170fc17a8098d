// The main panel over a real processor and the embedded layout: needle calibration and ballistics, bypass
// dimming, the clip lamp, the SC HPF key and caption, the crops' wiring and the MIDI-learn marks.
#include "PanelControlTestSupport.h"
#include "SolkPanelTestAccess.h"

#include "editor/CaptionPatch.h"
#include "editor/CropControl.h"
#include "editor/FilmKnob.h"

#include <gtest/gtest.h>

using namespace paneltest;

using Access = marqen::ui::SolkPanelTestAccess;

namespace
{
struct Panel : ::testing::Test
{
    // The tooltip lookup prefixes every key with "tip:", so the tooltip checks can tell which key
    // each control asked for.
    Panel() { panel.setBounds(0, 0, 1200, 359); }

    // Clicks at the centre of the named crop, with the left button unless other modifiers are
    // passed.
    void clickCrop(const char* name, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        auto& crop = Access::crop(panel, name);
        click(crop, crop.getLocalBounds().getCentre().toFloat(), mods);
    }

    int cropState(const char* name)
    {
        auto& crop = Access::crop(panel, name);
        return crop.stateIndex();
    }

    void settle(int ticks = 40) { Access::settle(panel, ticks); }

    SolkProcessor processor;
    marqen::ui::SolkPanel panel{processor, [](const juce::String& key) { return "tip:" + key; }};
};
} // namespace

TEST_F(Panel, NeedleFollowsTheCalibrationTable)
{
    // Each row gives gain reduction in dB, the needle angle and the film frame. The angle clamps
    // below 0 dB and above 20 dB. Frames run 0 to 63 over -42 to 42 degrees, so -12 degrees is
    // 30/84 of 63, which is 22.5, and it reads as frame 22.
    const struct
    {
        float db, degrees;
        int frame;
    } cases[] = {
        {-5.0f, -42.0f, 0}, {0.0f, -42.0f, 0},  {4.0f, -12.0f, 22}, {7.0f, 6.0f, 36},
        {12.5f, 26.0f, 51}, {20.0f, 42.0f, 63}, {30.0f, 42.0f, 63},
    };
    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ(Access::degreesForDb(panel, c.db), c.degrees) << c.db;
        // The needle is set through the reference, so the frame comes from exactly this dB.
        Access::needleDb(panel) = c.db;
        EXPECT_EQ(Access::needleFrame(panel), c.frame) << c.db;
    }
}

TEST_F(Panel, NeedleRisesFastFallsSlowlyAndRestsWithinTheScale)
{
    // 30 dB is clamped to full scale, 20. One 10 ms tick against a 10 ms rise reaches 1 - e^-1 of
    // it, about 12.64 dB.
    processor.grDb = 30.0f;
    Access::tick(panel, 0.010);
    EXPECT_NEAR(Access::needleDb(panel), 20.0f * (1.0f - std::exp(-1.0f)), 1e-3f)
        << "clamped to 20, 10 ms rise";
    settle();
    EXPECT_EQ(Access::needleFrame(panel), 63);

    processor.grDb = 0.0f;
    // One 300 ms tick against the 300 ms fall leaves e^-1 of 20, about 7.36 dB.
    Access::tick(panel, 0.300);
    EXPECT_NEAR(Access::needleDb(panel), 20.0f * std::exp(-1.0f), 1e-3f) << "300 ms fall";
    Access::needleDb(panel) = 20.0f;
    // The last tick is backdated by 500 ms. The panel counts the step as only 0.1 s, so the needle
    // reads 20·e^(-1/3), about 14.3, instead of falling much further.
    Access::timerTickAfterPause(panel, 500.0);
    EXPECT_NEAR(Access::needleDb(panel), 20.0f * std::exp(-0.1f / 0.3f), 0.01f)
        << "a long pause counts as 0.1 s";

    // The OUT view shows the output peak on the same scale: -13 dBFS reads like 7 dB of reduction.
    processor.grDb = 7.0f;
    settle();
    const int grFrame = Access::needleFrame(panel);
    // Clicking k_out switches the meter to the output view. The two lamps k_out and k_gr then swap
    // states.
    clickCrop("k_out");
    EXPECT_TRUE(Access::showsOutput(panel));
    EXPECT_EQ(cropState("k_out"), 1);
    EXPECT_EQ(cropState("k_gr"), 0);
    // The output view adds 20 to the output peak. -13 reads as 7 and matches the GR frame, -25
    // reads as -5 and rests at frame 0, and +3 reads as 23 and clamps to frame 63.
    for (const auto& [outputDb, frame] :
         {std::pair{-13.0f, grFrame}, std::pair{-25.0f, 0}, std::pair{3.0f, 63}})
    {
        processor.outputDb = outputDb;
        settle();
        EXPECT_EQ(Access::needleFrame(panel), frame) << outputDb;
    }
    clickCrop("k_gr");
    EXPECT_FALSE(Access::showsOutput(panel));
}

TEST_F(Panel, BypassDimsTheLampsAndTheNeedleButNotInOrClip)
{
    setPlain(processor, "bypass", 1.0f);
    // Bypass fades the activity from 1 down to 0.15 over 0.3 s. Half way through, it has dropped
    // by half of 0.85, to 0.575.
    Access::tick(panel, 0.15);
    EXPECT_NEAR(Access::activity(panel), 1.0f - 0.425f, 1e-5f) << "half way after half the fade";
    Access::tick(panel, 0.15);
    EXPECT_NEAR(Access::activity(panel), 0.15f, 1e-5f);
    // The autogain and ratio lamps fade with the activity, while IN and clip keep full opacity.
    EXPECT_NEAR(Access::crop(panel, "k_autogain").stateOpacity(), 0.15f, 1e-5f);
    EXPECT_NEAR(Access::crop(panel, "r_4").stateOpacity(), 0.15f, 1e-5f);
    EXPECT_EQ(Access::crop(panel, "k_in").stateOpacity(), 1.0f);
    EXPECT_EQ(Access::crop(panel, "clip").stateOpacity(), 1.0f);
    EXPECT_EQ(cropState("k_in"), 0) << "the IN lamp goes out while bypassed";

    setPlain(processor, "bypass", 0.0f);
    Access::tick(panel, 0.3);
    EXPECT_EQ(Access::activity(panel), 1.0f);
    // After the 0.3 s fade back, the activity reaches exactly 1 and the IN lamp is lit again.
    EXPECT_EQ(cropState("k_in"), 1);
}

TEST_F(Panel, GlowFollowsTheInputLevel)
{
    // The glow starts at -0.15 in silence, reaches 0.15 at -6 dB of input and about 0 at -23 dB.
    // Each settle of 100 ticks gives it 10 s to converge.
    EXPECT_FLOAT_EQ(Access::glow(panel), -0.15f) << "silence";
    processor.inputDb = -6.0f;
    settle(100);
    EXPECT_NEAR(Access::glow(panel), 0.15f, 1e-4f);
    processor.inputDb = -23.0f;
    settle(100);
    EXPECT_NEAR(Access::glow(panel), 0.0f, 1e-3f);
}

TEST_F(Panel, ClipLampLightsWhileTheHoldLasts)
{
    // The clip lamp is lit only while the hold time lies ahead of the current millisecond counter.
    // A time 1 ms in the past puts it out.
    processor.clipHoldUntilMs = juce::Time::getMillisecondCounterHiRes() + 1000.0;
    Access::tick(panel, 0.016);
    EXPECT_EQ(cropState("clip"), 1);
    processor.clipHoldUntilMs = juce::Time::getMillisecondCounterHiRes() - 1.0;
    Access::tick(panel, 0.016);
    EXPECT_EQ(cropState("clip"), 0);

    // A click on the lamp changes nothing and opens no menu.
    int menus = 0;
    panel.onControlMenu = [&](const juce::String&) { ++menus; };
    // Counts the gesture begins and ends on the processor's parameters, so any parameter change
    // made by the clicks would show.
    GestureLog gestures(processor);
    clickCrop("clip");
    clickCrop("clip", rightButton);
    EXPECT_EQ(gestures.begun, 0);
    EXPECT_EQ(menus, 0);
}

TEST_F(Panel, SidechainFilterKeyRemembersTheLastFrequency)
{
    // The caption is read fresh at each check, after every parameter change.
    const auto caption = [&] { return panel.hpfCaption(); };
    // The default schpf choice is index 3 of the captions listed below.
    EXPECT_EQ(caption(), "120 Hz") << "the default choice";
    setPlain(processor, "schpf", 0.0f);
    EXPECT_EQ(caption(), "OFF");
    EXPECT_EQ(cropState("k_schpf"), 0);

    clickCrop("k_schpf");
    // Turning the key on from OFF with no earlier choice selects index 3, 120 Hz.
    EXPECT_EQ(plainOf(processor, "schpf"), 3.0f) << "off to on selects 120 Hz";
    setPlain(processor, "schpf", 2.0f); // 60 Hz chosen elsewhere
    clickCrop("k_schpf");
    EXPECT_EQ(caption(), "OFF");
    clickCrop("k_schpf");
    // After 60 Hz is set from outside, off and then on brings back 60 Hz rather than 120 Hz, so
    // the key restores the last choice that was not OFF.
    EXPECT_EQ(caption(), "60 Hz");
    EXPECT_EQ(cropState("k_schpf"), 1);

    // The plain value of schpf is the index of its caption.
    const char* const texts[] = {"OFF", "30 Hz", "60 Hz", "120 Hz", "200 Hz", "250 Hz"};
    for (int index = 0; index < 6; ++index)
    {
        setPlain(processor, "schpf", (float)index);
        EXPECT_EQ(caption(), texts[index]);
    }
}

TEST_F(Panel, CropsSetTheirParametersAsOneGestureEach)
{
    // Each row is a crop, the parameter it writes and the plain value expected after one click.
    // The k_in and k_delta rows repeat, so the second click turns each one back off.
    const struct
    {
        const char* crop;
        const char* id;
        float plain;
    } clicks[] = {
        {"k_h3", "colour", 2.0f}, {"k_clean", "colour", 0.0f},      {"r_slam", "ratio", 4.0f},
        {"r_2", "ratio", 0.0f},   {"k_autogain", "autogain", 0.0f}, {"k_in", "bypass", 1.0f},
        {"k_in", "bypass", 0.0f}, {"k_delta", "delta", 1.0f},       {"k_delta", "delta", 0.0f},
    };
    for (const auto& c : clicks)
    {
        GestureLog gestures(processor);
        clickCrop(c.crop);
        EXPECT_EQ(plainOf(processor, c.id), c.plain) << c.crop;
        // Each click must form exactly one begin and one end gesture.
        EXPECT_EQ(gestures.begun, 1) << c.crop;
        EXPECT_EQ(gestures.ended, 1) << c.crop;
    }
    // One tick refreshes the lamps from the parameters. The last ratio click was r_2 and the last
    // colour click was k_clean, so those two are lit.
    Access::tick(panel, 0.016);
    EXPECT_EQ(cropState("r_2"), 1);
    EXPECT_EQ(cropState("r_4"), 0);
    EXPECT_EQ(cropState("k_clean"), 1);

    // Delta listen switches SC listen off.
    setPlain(processor, "sclisten", 1.0f);
    clickCrop("k_delta");
    EXPECT_EQ(plainOf(processor, "delta"), 1.0f);
    EXPECT_EQ(plainOf(processor, "sclisten"), 0.0f);
}

TEST_F(Panel, RightClicksAndLookups)
{
    juce::StringArray menus;
    panel.onControlMenu = [&](const juce::String& id) { menus.add(id); };
    // Only k_h2, r_8 and k_schpf raise a menu, each for its parameter id. The meter-view lamps and
    // the clip lamp raise none.
    for (const char* crop : {"k_h2", "r_8", "k_gr", "k_out", "k_schpf", "clip"})
        clickCrop(crop, rightButton);
    EXPECT_EQ(menus, juce::StringArray({"colour", "ratio", "schpf"}));

    // The ratio knob, not a ratio crop, answers for ratio, and the IN crop answers for bypass.
    // Colour has no single control, so its lookup is null, and the type-in check below depends on
    // that.
    EXPECT_NE(dynamic_cast<solk::ui::FilmKnob*>(panel.controlFor("ratio")), nullptr);
    EXPECT_EQ(panel.controlFor("bypass"), &Access::crop(panel, "k_in"));
    for (const char* none : {"colour", "meterview", "clip", ""})
        EXPECT_EQ(panel.controlFor(none), nullptr) << none;
    // k_gr uses the tooltip key meterview, even though controlFor("meterview") returns null.
    EXPECT_EQ(Access::crop(panel, "k_gr").getTooltip(), "tip:meterview");
    EXPECT_EQ(Access::crop(panel, "clip").getTooltip(), "tip:clip");
    EXPECT_EQ(panel.controlFor("mix")->getTooltip(), "tip:mix");
}

TEST_F(Panel, TypeInOpensOverTheControl)
{
    // For a parameter with no panel control, the bubble opens without a type-in field.
    panel.showBubbleFor("colour");
    auto* bubble =
        dynamic_cast<solk::ui::ValueBubble*>(panel.getChildComponent(panel.getNumChildComponents() - 1));
    ASSERT_NE(bubble, nullptr);
    EXPECT_FALSE(bubble->isTyping()) << "no panel control answers for colour";

    panel.showBubbleFor("mix");
    // The same bubble is reused, and for mix it opens typing.
    ASSERT_TRUE(bubble->isTyping());
    const auto knob = panel.controlFor("mix")->getBounds();
    // The bubble sits above the centre of the knob and is centred on it within 1 pixel.
    EXPECT_LT(bubble->getBottom(), knob.getCentreY());
    EXPECT_NEAR(bubble->getBounds().getCentreX(), knob.getCentreX(), 1);
    bubble->typingField()->setText("80", false);
    // Return parses the text as the plain value, so "80" sets mix to 80.
    bubble->typingField()->onReturnKey();
    EXPECT_FLOAT_EQ(plainOf(processor, "mix"), 80.0f);
    pumpMessages();
}

TEST_F(Panel, LogoClicks)
{
    EXPECT_EQ(Access::logoArea(panel), juce::Rectangle<float>(50.0f, 45.0f, 132.0f, 68.0f));
    int opened = 0;
    panel.onLogoClick = [&] { ++opened; };
    // A right click inside the logo area is ignored. One left click inside it opens once, and a
    // click at x 400 lies outside the area.
    panel.mouseDown(mouseAt(panel, {60.0f, 50.0f}, rightButton));
    EXPECT_EQ(opened, 0);
    panel.mouseDown(mouseAt(panel, {60.0f, 50.0f}));
    panel.mouseDown(mouseAt(panel, {400.0f, 50.0f}));
    EXPECT_EQ(opened, 1);
}

TEST(CaptionPatch, BlendsBetweenTheColumnsBesideTheArea)
{
    // The image is black apart from column 80, which is white. The columns at 64 and 110 sit just
    // outside the caption area, which spans x 65 to 110.
    juce::Image panel(juce::Image::RGB, 1200, 359, true);
    for (int y = 0; y < 359; ++y)
    {
        panel.setPixelAt(64, y, juce::Colour(0xff000000));
        panel.setPixelAt(110, y, juce::Colour(0xffff8000));
        panel.setPixelAt(80, y, juce::Colours::white); // printed text to hide
    }
    // The area is {65, 225.3, 45, 19.3}, which gives a patch 45 pixels wide and 19 high.
    const auto patch = marqen::ui::makeCaptionPatch(panel, {195.0f / 3, 676.0f / 3, 135.0f / 3, 58.0f / 3});
    ASSERT_EQ(patch.getWidth(), 45);
    ASSERT_EQ(patch.getHeight(), 19);
    for (const int row : {0, 18})
    {
        // Column i takes (i + 1)/46 of the right column's colour, so the red at column 22 is
        // 255·23/46. The white text column leaves no trace.
        EXPECT_NEAR(patch.getPixelAt(0, row).getRed(), 255.0f / 46.0f, 1.5f);
        EXPECT_NEAR(patch.getPixelAt(22, row).getRed(), 255.0f * 23.0f / 46.0f, 1.5f);
        EXPECT_NEAR(patch.getPixelAt(44, row).getRed(), 255.0f * 45.0f / 46.0f, 1.5f);
        EXPECT_NEAR(patch.getPixelAt(22, row).getGreen(), 128.0f * 23.0f / 46.0f, 1.5f);
    }

    // At the image's edges one column stays free; an area outside the picture gives no patch.
    EXPECT_EQ(marqen::ui::makeCaptionPatch(panel, {0.0f, 0.0f, 10.0f, 10.0f}).getWidth(), 9);
    EXPECT_EQ(marqen::ui::makeCaptionPatch(panel, {1195.0f, 0.0f, 20.0f, 10.0f}).getWidth(), 4);
    EXPECT_TRUE(marqen::ui::makeCaptionPatch(panel, {1300.0f, 0.0f, 20.0f, 10.0f}).isNull());
}

// The panel is destroyed with "90" still being typed. Once the messages are pumped, mix must still
// read 40.
TEST(PanelLifetime, ClosingWhileTypingAppliesNothing)
{
    SolkProcessor processor;
    setPlain(processor, "mix", 40.0f);
    {
        marqen::ui::SolkPanel panel{processor, [](const juce::String& key) { return key; }};
        panel.setBounds(0, 0, 1200, 359);
        panel.showBubbleFor("mix");
        ASSERT_TRUE(Access::bubble(panel).isTyping());
        Access::bubble(panel).typingField()->setText("90", false);
    }
    pumpMessages();
    EXPECT_FLOAT_EQ(plainOf(processor, "mix"), 40.0f);
}
