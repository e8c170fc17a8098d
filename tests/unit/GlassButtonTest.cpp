/*
 * Tests the glass key painter and the GlassButton component by rendering into software ARGB images
 * and reading single pixels. fillPixel paints one fixed 60 x 30 key through orbel::drawGlassButton
 * and samples its centre. Each case table maps a combination of the highlight, down, enabled,
 * accent and strong flags to the exact fill alpha or colour that pixel must have. AccentScope
 * swaps the global accent colour for one test and puts the old one back on destruction, so a test
 * that sets the accent does not leak it into later tests.
 */
#include "uikit/AccentColour.h"
#include "uikit/GlassButton.h"
#include "uikit/GlassPainters.h"

#include <gtest/gtest.h>

namespace
{
// The current accent is captured before it is replaced and written back in the destructor, so the
// global accent after the scope equals the one before it.
struct AccentScope
{
    explicit AccentScope(juce::Colour accent) : saved(orbel::accentColour())
    {
        orbel::setAccentColour(accent);
    }
    ~AccentScope() { orbel::setAccentColour(saved); }
    juce::Colour saved;
};

struct Look
{
    // The five flags go to drawGlassButton positionally, in this order, so a case table row reads
    // as highlighted, down, enabled, accent, strong.
    bool highlighted, down, enabled, accent, strong;
};

// Paints a 60 x 30 glass key with an empty label and reads a pixel inside the fill, clear of the outline.
juce::Colour fillPixel(const Look& look)
{
    juce::Image image(juce::Image::ARGB, 60, 30, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    // The empty label keeps text off the sampled pixel, and (30, 15) is the centre of the 60 x 30
    // key, well inside the outline.
    orbel::drawGlassButton(g, {0.0f, 0.0f, 60.0f, 30.0f}, {}, look.highlighted, look.down, look.enabled,
                           look.accent, look.strong, 14.0f);
    return image.getPixelAt(30, 15);
}

} // namespace

TEST(GlassButtonPainter, GlassFillAlphaFollowsStrongHighlightAndEnabled)
{
    struct Case
    {
        Look look;
        int fillAlpha;
    };
    // For a non-accent key, down does not change the alpha: strong gives 41 both idle and while
    // highlighted and down. Disabling lowers each alpha, for example 15 to 6 idle and 26 to 10
    // highlighted.
    const Case cases[] = {
        {{false, false, true, false, false}, 15}, {{true, false, true, false, false}, 26},
        {{false, false, true, false, true}, 41},  {{true, true, true, false, true}, 41},
        {{false, false, false, false, false}, 6}, {{true, false, false, false, false}, 10},
        {{false, false, false, false, true}, 16},
    };
    for (const auto& c : cases)
    {
        const auto pixel = fillPixel(c.look);
        EXPECT_EQ(pixel.getAlpha(), c.fillAlpha) << "highlighted " << c.look.highlighted << " enabled "
                                                 << c.look.enabled << " strong " << c.look.strong;
    }
}

TEST(GlassButtonPainter, AccentFillBrightensWhileHighlightedAndDarkensWhileDown)
{
    // These cases compare the full ARGB value, so the accent is pinned here rather than taken from
    // whatever an earlier test left in the global.
    const AccentScope product(juce::Colour(0xffe8622c));
    struct Case
    {
        bool highlighted, down, enabled;
        juce::uint32 argb;
    };
    const Case cases[] = {
        {false, false, true, 0xffe8622c},
        {true, false, true, 0xffea7242}, // 255 - (255 - c) / 1.12, truncated
        {false, true, true, 0xffc95526}, // c / 1.15, truncated
        {true, true, true, 0xffcb6339},  // brighter, then darker
    };
    for (const auto& c : cases)
    {
        const auto pixel = fillPixel({c.highlighted, c.down, c.enabled, true, false});
        EXPECT_EQ(pixel.getARGB(), c.argb) << "highlighted " << c.highlighted << " down " << c.down;
    }
    EXPECT_EQ(fillPixel({false, false, false, true, false}).getAlpha(), 0x66) << "disabled: alpha times 0.4";
}

TEST(GlassButtonPainter, ContrastTextOnTheAccentUsesPerceivedBrightness)
{
    struct Case
    {
        juce::uint32 accent;
        juce::uint32 text;
    };
    const Case cases[] = {
        {0xffe8622c, 0xff26110b},                           // product accent, brightness about 0.551
        {0xffe4a43c, 0xff26110b},                           // amber, about 0.694
        {0xff000000, 0xffffffff}, {0xffff0000, 0xffffffff}, // red weighs 0.241: brightness 0.49
        {0xff00ff00, 0xff26110b},                           // green weighs 0.691: brightness 0.83
    };
    for (const auto& c : cases)
    {
        const AccentScope accent{juce::Colour(c.accent)};
        // contrastTextColour reads the global accent, so it is called while this case's scope is
        // alive; the scope is rebuilt on each pass and restores the previous accent at the end of
        // it.
        EXPECT_EQ(orbel::contrastTextColour().getARGB(), c.text) << std::hex << c.accent;
    }
}

TEST(GlassButton, PaintsThroughThePainterWithItsEnabledStateInsetByOne)
{
    juce::Component parent;
    orbel::GlassButton button("LOAD");
    parent.addAndMakeVisible(button);
    parent.setBounds(0, 0, 100, 40);
    button.setBounds(0, 0, 100, 40);

    // The snapshot includes children and paints at scale 1, so its pixel coordinates are the
    // button's own coordinates.
    auto snapshot = [&] { return button.createComponentSnapshot(button.getLocalBounds(), true, 1.0f); };
    EXPECT_EQ(snapshot().getPixelAt(0, 20).getAlpha(), 0) << "the 1-unit inset leaves the edge column empty";
    EXPECT_EQ(snapshot().getPixelAt(50, 5).getAlpha(), 15);

    // Only the parent is disabled, so the dimmer alpha shows that the painter receives the
    // effective enabled state, which JUCE derives from the component's ancestors.
    parent.setEnabled(false);
    EXPECT_EQ(snapshot().getPixelAt(50, 5).getAlpha(), 6) << "a disabled parent disables the key's look";

    // At 1 x 1, the one-unit inset leaves no positive area to paint, and the snapshot must still
    // complete without a fatal failure.
    button.setBounds(0, 0, 1, 1);
    EXPECT_NO_FATAL_FAILURE(snapshot());
}
