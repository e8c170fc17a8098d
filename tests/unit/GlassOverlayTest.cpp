/*
 * Tests the glass overlay and its backdrop. blurSnapshot and downscaleImage reduce a picture of
 * the covered component to a quarter-size backdrop. GlassOverlay centres a content panel over that
 * backdrop, places a close button in the panel's corner and reports close requests through its
 * onClose callback. The tests check geometry, backdrop size and rounding, key and mouse handling,
 * and rendered pixels against exact values. One test writes renders at scale 1 and 2 through
 * writeRender. Painted supplies a covered component whose picture is uniform white.
 */
#include "support/RenderFiles.h"
#include "uikit/GlassOverlay.h"
#include "uikit/GlassOverlayBackdrop.h"

#include <gtest/gtest.h>

namespace
{
// The image is not cleared on creation and is then filled with one colour, so every pixel has a
// known value.
juce::Image filled(int width, int height, juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
    image.clear(image.getBounds(), colour);
    return image;
}

struct Painted : juce::Component
{
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::white); }
};
} // namespace

TEST(GlassOverlayBackdrop, QuarterSizeByHalvingsThenStretchingTheRemainder)
{
    struct Case
    {
        int width, height, backdropWidth, backdropHeight;
    };
    // The expected sizes follow two integer halvings with a floor of 1. For example, 1000 x 339
    // becomes 500 x 169 and then 250 x 84; 1001 becomes 500 and then 250; 6, 3 and 2 all end at 1.
    for (const auto& c : {Case{1000, 339, 250, 84}, Case{1001, 339, 250, 84}, Case{6, 6, 1, 1},
                          Case{3, 2, 1, 1}, Case{1, 1, 1, 1}})
    {
        const auto backdrop = orbel::blurSnapshot(filled(c.width, c.height, juce::Colour(0xff806040)));
        EXPECT_EQ(backdrop.getWidth(), c.backdropWidth) << c.width << " x " << c.height;
        EXPECT_EQ(backdrop.getHeight(), c.backdropHeight) << c.width << " x " << c.height;
        EXPECT_EQ(backdrop.getPixelAt(0, 0).getARGB(), 0xff806040u) << "a uniform snapshot stays uniform";
    }
    // A null snapshot gives a null backdrop, not a 1 x 1 image.
    EXPECT_TRUE(orbel::blurSnapshot({}).isNull());
}

TEST(GlassOverlayBackdrop, HalvingRoundsTheAverageOfFourAndLeavesTheSourceAlone)
{
    auto source = filled(4, 2, juce::Colours::transparentBlack);
    juce::Image::BitmapData pixels(source, juce::Image::BitmapData::readWrite);
    // Each value goes into all four bytes of its pixel, so channel 0 can be checked whatever the
    // channel order.
    const int bytes[] = {0,   1,   1,   0,
                         255, 255, 255, 254}; // pixel x of row 0, then row 1; all four bytes alike
    for (int i = 0; i < 8; ++i)
        for (int byte = 0; byte < 4; ++byte)
            pixels.getPixelPointer(i % 4, i / 4)[byte] = (juce::uint8)bytes[i];

    const auto half = orbel::downscaleImage(source, 2, 1);
    const juce::Image::BitmapData result(half, juce::Image::BitmapData::readOnly);
    // The + 2 rounds the mean of four half up. Without it, 511 / 4 and 510 / 4 would both truncate
    // to 127; with it, both cells give 128.
    EXPECT_EQ(result.getPixelPointer(0, 0)[0], (0 + 1 + 255 + 255 + 2) / 4);
    EXPECT_EQ(result.getPixelPointer(1, 0)[0], (1 + 0 + 255 + 254 + 2) / 4);
    EXPECT_EQ(pixels.getPixelPointer(1, 0)[0], 1) << "the source is not modified";
}

TEST(GlassOverlay, PanelIsCentredAndTheCloseButtonSitsInItsCorner)
{
    Painted covered;
    covered.setSize(1000, 339);
    auto content = std::make_unique<juce::Component>();
    auto* contentPtr = content.get();
    // A 960 x 300 panel in a 1000 x 339 overlay leaves 40 and 39 spare units. Integer halving puts
    // the panel at (20, 19), so the odd unit falls below the panel.
    orbel::GlassOverlay overlay(covered, std::move(content), {960, 300}, nullptr);
    overlay.setSize(1000, 339);

    EXPECT_EQ(overlay.getPanel(), juce::Rectangle<int>(20, 19, 960, 300));
    EXPECT_EQ(contentPtr->getBounds(), overlay.getPanel());
    // The close button's right edge is at 966 = 980 - 14 and its top at 33 = 19 + 14, so it sits
    // 14 units in from the panel's top-right corner.
    EXPECT_EQ(overlay.getCloseButton().getBounds(), juce::Rectangle<int>(938, 33, 28, 28));
    // The 1000-wide white picture gives the same 250-wide quarter-size backdrop as in the first
    // test, and (100, 40) inside it stays white.
    EXPECT_EQ(overlay.getBackdrop().getWidth(), 250);
    EXPECT_EQ(overlay.getBackdrop().getPixelAt(100, 40).getARGB(), 0xffffffffu);
    EXPECT_EQ(overlay.getCloseButton().getTooltip(), "Close");
    EXPECT_TRUE(overlay.getWantsKeyboardFocus());
}

TEST(GlassOverlay, EscapeOutsideClicksAndTheCloseButtonAskTheOwnerToClose)
{
    juce::Component covered;
    int closeRequests = 0;
    orbel::GlassOverlay overlay(covered, nullptr, {100, 50}, [&] { ++closeRequests; });
    overlay.setSize(200, 100);
    EXPECT_TRUE(overlay.getBackdrop().isNull()) << "an empty covered component gives no picture";

    // Escape with Shift is not consumed. Plain Escape is consumed and calls onClose, and 'a' is
    // ignored, so three keys leave the count at 1.
    EXPECT_FALSE(
        overlay.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE(overlay.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(overlay.keyPressed(juce::KeyPress('a')));
    EXPECT_EQ(closeRequests, 1);

    // onClick is called directly, without a mouse event, and reaches the same onClose.
    overlay.getCloseButton().onClick();
    EXPECT_EQ(closeRequests, 2);

    // Without onClose, Escape is passed on instead of being swallowed, and the close button's
    // click does nothing.
    orbel::GlassOverlay inert(covered, nullptr, {100, 50}, nullptr);
    EXPECT_FALSE(inert.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)))
        << "not consumed without onClose";
    EXPECT_NO_FATAL_FAILURE(inert.getCloseButton().onClick());
}

TEST(GlassOverlay, RendersItsPanelOverTheBlurredPicture)
{
    Painted covered;
    covered.setSize(500, 200);
    orbel::GlassOverlay overlay(covered, nullptr, {400, 150}, nullptr);
    overlay.setSize(500, 200);
    const auto image = overlay.createComponentSnapshot(overlay.getLocalBounds(), true, 1.0f);
    const auto outside = image.getPixelAt(5, 5);
    EXPECT_EQ(outside.getAlpha(), 0x59) << "the veil alone outside the panel";
    const auto inside = image.getPixelAt(250, 100);
    EXPECT_EQ(inside.getAlpha(), 0xff);
    EXPECT_GT(inside.getRed(), 0x3b) << "the white picture shows through the tint";
}

TEST(GlassOverlay, OnlyClicksOutsideThePanelAskToClose)
{
    juce::Component covered;
    int closeRequests = 0;
    orbel::GlassOverlay overlay(covered, nullptr, {960, 300}, [&] { ++closeRequests; });
    overlay.setSize(1000, 339);
    const auto panel = overlay.getPanel();
    const int midX = panel.getCentreX();
    const int midY = panel.getCentreY();

    struct Case
    {
        int x, y;
        bool closes;
    };
    // getRight and getBottom are one past the panel, so right - 1 is still inside and right is
    // outside. The eight cases sit on both sides of each of the four edges.
    for (const auto& c : {Case{panel.getX(), midY, false}, Case{panel.getRight() - 1, midY, false},
                          Case{midX, panel.getY(), false}, Case{midX, panel.getBottom() - 1, false},
                          Case{panel.getX() - 1, midY, true}, Case{panel.getRight(), midY, true},
                          Case{midX, panel.getY() - 1, true}, Case{midX, panel.getBottom(), true}})
    {
        // The counter is reset so each case is judged on its own click.
        closeRequests = 0;
        const juce::Point<float> at((float)c.x, (float)c.y);
        // The overlay is both the event and the originating component, so the position is already
        // in overlay coordinates.
        overlay.mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0, 0, 0,
                                           0, 0, &overlay, &overlay, {}, at, {}, 1, false));
        EXPECT_EQ(closeRequests, c.closes ? 1 : 0) << c.x << ", " << c.y;
    }
}

TEST(GlassOverlayRender, OverASampleEditorAtScaleOneAndTwo)
{
    struct Sample : juce::Component
    {
        void paint(juce::Graphics& g) override
        {
            g.fillAll(juce::Colour(0xff2a2f38));
            for (int x = 0; x < getWidth(); x += 100)
            {
                g.setColour(juce::Colour::fromHSV((float)x / (float)getWidth(), 0.7f, 0.95f, 1.0f));
                g.fillEllipse((float)x + 10.0f, 60.0f, 80.0f, 80.0f);
            }
            g.setColour(juce::Colours::white);
            g.setFont(40.0f);
            g.drawText("COVERED", getLocalBounds().removeFromBottom(120), juce::Justification::centred);
        }
    };
    struct Content : juce::Component
    {
        void paint(juce::Graphics& g) override
        {
            g.setColour(juce::Colour(0xfffbece2));
            g.setFont(24.0f);
            g.drawText("content", getLocalBounds(), juce::Justification::centred);
        }
    };

    // Each scale builds its own editor and overlay, and the overlay becomes a child of the editor
    // so the editor's snapshot includes it.
    for (const float scale : {1.0f, 2.0f})
    {
        Sample editor;
        editor.setSize(1000, 339);
        orbel::GlassOverlay overlay(editor, std::make_unique<Content>(), {700, 260}, nullptr);
        editor.addAndMakeVisible(overlay);
        overlay.setBounds(editor.getLocalBounds());
        // At scale 2 the close button is forced into its hover state, so the two renders show both
        // of its looks.
        overlay.getCloseButton().setState(scale > 1.0f ? juce::Button::buttonOver
                                                       : juce::Button::buttonNormal);

        const auto image = editor.createComponentSnapshot(editor.getLocalBounds(), true, scale);
        writeRender(image, "glass_overlay_over_editor_x" + juce::String((int)scale));

        // Outside the panel the veil darkens the editor as it is; inside, the frozen blur under the tint.
        const auto corner = image.getPixelAt(juce::roundToInt(5 * scale), juce::roundToInt(5 * scale));
        // The veil darkens the corner's red: 0x2a is 42, and 42 * (1 - 89/255) is about 27.34,
        // which rounds to 27.
        EXPECT_EQ(corner.getRed(), juce::roundToInt(0x2a * (1.0f - 0x59 / 255.0f))) << "scale " << scale;
    }
}
