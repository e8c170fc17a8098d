// Renders the main panel at 1x and 2x with several settings, with the value bubble and the MIDI-learn marks,
// checks a few pixels and writes PNGs under the build tree (tests/renders) for a look by eye.
#include "PanelControlTestSupport.h"
#include "SolkPanelTestAccess.h"
#include "support/RenderFiles.h"

#include "editor/PanelControl.h"
#include "editor/SolkPanel.h"
#include "editor/ValueBubble.h"

#include <gtest/gtest.h>

using namespace paneltest;
using Access = marqen::ui::SolkPanelTestAccess;

namespace
{
juce::Image snapshot(juce::Component& component, float scale)
{
    return component.createComponentSnapshot(component.getLocalBounds(), true, scale);
}

float brightness(const juce::Image& image, juce::Rectangle<int> area)
{
    float sum = 0.0f;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            sum += image.getPixelAt(x, y).getBrightness();
    return sum / (float)area.getWidth() / (float)area.getHeight();
}

struct PanelRender : ::testing::Test
{
    PanelRender() { panel.setBounds(0, 0, 1200, 359); }

    SolkProcessor processor;
    marqen::ui::SolkPanel panel{processor, [](const juce::String& key) { return key; }};
};
} // namespace

TEST_F(PanelRender, DefaultSettingsAtOneAndTwoTimes)
{
    // Forty ticks of 0.1 s let the needle, the fades and the glow come to rest, so each snapshot
    // shows settled values.
    Access::settle(panel);
    for (const float scale : {1.0f, 2.0f})
    {
        const auto image = snapshot(panel, scale);
        // At scale 2 the snapshot has twice as many pixels each way, so its width is 2400.
        ASSERT_EQ(image.getWidth(), juce::roundToInt(1200 * scale));
        // The mean brightness of the whole image must exceed 0.05, so an empty or black render
        // fails.
        EXPECT_GT(brightness(image, {0, 0, image.getWidth(), image.getHeight()}), 0.05f) << "the panel art";
        // The file name ends in the whole-number scale, giving panel_default_x1 and
        // panel_default_x2.
        writeRender(image, "panel_default_x" + juce::String((int)scale));
    }
}

TEST_F(PanelRender, DrivenBypassedAndLearning)
{
    setPlain(processor, "ratio", 4.0f);
    setPlain(processor, "colour", 0.0f);
    setPlain(processor, "schpf", 0.0f);
    setPlain(processor, "input", 9.0f);
    setPlain(processor, "output", -6.0f);
    setPlain(processor, "mix", 35.0f);
    setPlain(processor, "punch", 100.0f);
    setPlain(processor, "release", 0.0f);
    setPlain(processor, "autogain", 0.0f);
    // The meter inputs are written straight into the processor fields. The clip hold is set a
    // minute ahead, so the lamp stays lit through the settle and the snapshot.
    processor.grDb = 7.0f;
    processor.inputDb = -4.0f;
    processor.clipHoldUntilMs = juce::Time::getMillisecondCounterHiRes() + 60000.0;
    // Puts punch in the learning state and gives four controls, mix among them, a mapping as pairs
    // of a number and a parameter id.
    panel.setMappedControls("punch", {{1, "input"}, {7, "mix"}, {9, "colour"}, {12, "bypass"}});
    Access::settle(panel);
    const auto driven = snapshot(panel, 2.0f);
    writeRender(driven, "panel_driven_learning_x2");

    // The dot of a mapped control sits in its top-right corner.
    const auto mix = panel.controlFor("mix")->getBounds().toFloat();
    // Panel coordinates are doubled to index the 2x image. The sampled point lies 4.5 panel pixels
    // in from the right edge of mix and 4.5 down from its top.
    const auto dot = driven.getPixelAt(juce::roundToInt((mix.getRight() - 4.5f) * 2),
                                       juce::roundToInt((mix.getY() + 4.5f) * 2));
    EXPECT_GT(dot.getRed(), 200);
    // The dot must be strongly red, with red at least 80 above blue.
    EXPECT_GT(dot.getRed(), dot.getBlue() + 80);

    setPlain(processor, "bypass", 1.0f);
    // Clears the marks so the bypassed image shows only the bypass veil.
    panel.setMappedControls({}, {});
    Access::settle(panel);
    const auto bypassed = snapshot(panel, 1.0f);
    writeRender(bypassed, "panel_bypassed_x1");
    const auto needle = juce::Rectangle<int>(990, 55, 170, 85);
    // The 2x image is rescaled to 1200 by 359, so the same 1x rectangle over the needle can be
    // compared. The bypassed mean must stay below 70% of the driven one.
    EXPECT_LT(brightness(bypassed, needle), brightness(driven.rescaled(1200, 359), needle) * 0.7f)
        << "the bypass veil darkens the meter";
}

TEST_F(PanelRender, BubbleOverAKnob)
{
    setPlain(processor, "output", 4.5f);
    panel.controlFor("output")->showBubble();
    Access::settle(panel);
    writeRender(snapshot(panel, 2.0f), "panel_bubble_x2");

    panel.showBubbleFor("input");
    writeRender(snapshot(panel, 2.0f), "panel_typein_x2");
    auto* bubble =
        dynamic_cast<solk::ui::ValueBubble*>(panel.getChildComponent(panel.getNumChildComponents() - 1));
    ASSERT_NE(bubble, nullptr);
    ASSERT_TRUE(bubble->isTyping());
    bubble->typingField()->onEscapeKey();
    // Escape leaves the type-in field, and the queued messages run before the fixture destroys the
    // panel.
    pumpMessages();
}
