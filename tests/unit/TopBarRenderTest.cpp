// Renders the top bar and the glass keys into images, checks what a look would (colours at known points,
// each drawing inside its box, nothing where nothing belongs) and writes PNGs under the build tree
// (tests/renders) for a look by eye.
#include "uikit/AccentColour.h"
#include "uikit/GlassButton.h"
#include "uikit/GlassOverlay.h"
#include "uikit/GlassPainters.h"
#include "uikit/Palette.h"
#include "uikit/TextBoxStyle.h"
#include "uikit/ThemeFont.h"
#include "uikit/TopBar.h"
#include "support/PixelChecks.h"
#include "support/RenderFiles.h"

#include <gtest/gtest.h>

namespace
{
// The image covers the component's local bounds at the given scale, so each unit becomes scale
// pixels.
juce::Image snapshot(juce::Component& component, float scale)
{
    return component.createComponentSnapshot(component.getLocalBounds(), true, scale);
}

// The preset name field of the bar, in its own units.
const juce::Rectangle<float> nameField{141.9f, 6.5f, 276.0f, 26.0f};

// Turns the component's bounds, in its parent's units, into a pixel rectangle through
// pixels::scaled. It matches a snapshot of the parent taken at that scale.
juce::Rectangle<int> pixelArea(const juce::Component& component, float scale)
{
    return pixels::scaled(component.getBounds().toFloat(), scale);
}

// Compares only the given area of both images and moves the result back into whole-image
// coordinates, so it can be tested against other areas.
juce::Rectangle<int> changedWithin(const juce::Image& before, const juce::Image& after,
                                   juce::Rectangle<int> area, int tolerance = 24)
{
    return pixels::differenceBounds(before.getClippedImage(area), after.getClippedImage(area), tolerance)
        .translated(area.getX(), area.getY());
}

// The largest brightness step between two neighbouring pixels of the area: high where edges are sharp.
float sharpestStep(const juce::Image& image, juce::Rectangle<int> area)
{
    // x starts one past the left edge so every pixel is compared with its left neighbour inside
    // the area. Only horizontal steps are measured.
    float largest = 0.0f;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX() + 1; x < area.getRight(); ++x)
            largest = std::max(largest, std::abs(image.getPixelAt(x, y).getPerceivedBrightness() -
                                                 image.getPixelAt(x - 1, y).getPerceivedBrightness()));
    return largest;
}

// A 10 × 10 square filled with one colour. Used as a logo, its pixels are easy to find by colour.
std::unique_ptr<juce::Drawable> squareMark(juce::Colour colour)
{
    auto mark = std::make_unique<juce::DrawablePath>();
    juce::Path square;
    square.addRectangle(0.0f, 0.0f, 10.0f, 10.0f);
    mark->setPath(square);
    mark->setFill(colour);
    return mark;
}
} // namespace

TEST(TopBarRender, BackgroundHasTheRuleBelowTheSheenAndIsRebuiltPerScale)
{
    orbel::TopBar bar("SOLK");
    for (const float scale : {1.0f, 2.0f})
    {
        const auto image = snapshot(bar, scale);
        // The bar is 1000 units wide, so the snapshot must be 1000 × scale pixels wide.
        ASSERT_EQ(image.getWidth(), juce::roundToInt(1000 * scale));
        // The rule lies at y = 39 units: row 39 at 1× and row 78 at 2×.
        const int ruleRow = juce::roundToInt(39 * scale);
        // warmMenu darkened by 0.6: each channel times 0.625, truncated; the sheen stops above it.
        EXPECT_EQ(image.getPixelAt(500, ruleRow).getARGB(), 0xff170a06u) << "scale " << scale;
        // At the top row, the left end must be darker in red than 0x3b, while 730 units across
        // must be brighter.
        EXPECT_LT(image.getPixelAt(2, 0).getRed(), 0x3b) << "the left end is darkened";
        EXPECT_GT(image.getPixelAt(juce::roundToInt(730 * scale), 0).getRed(), 0x3b) << "a bright band";
        // The file name carries the scale, as x1 and x2.
        writeRender(image, "topbar_default_x" + juce::String((int)scale));
    }
}

TEST(TopBarRender, StatesToLookAt)
{
    constexpr float scale = 2.0f;
    // The name field in pixels at 2×.
    const auto field = pixels::scaled(nameField, scale);
    orbel::TopBar bar("SOLK");
    bar.setPreset("Vocal Glue", "USER");
    // The baseline, with slot A selected.
    const auto slotA = snapshot(bar, scale);

    // Selects slot 1 and passes a new label. The checks below expect the slot A, slot B and copy
    // keys to change.
    bar.setSlot(1, juce::String::fromUTF8("B \xe2\x86\x92 A"));
    const auto slotB = snapshot(bar, scale);
    // The box spanning the slot A key and the copy key, which every change must fall inside.
    const auto slotKeys = pixelArea(bar.slotAKey, scale).getUnion(pixelArea(bar.copyKey, scale));
    EXPECT_TRUE(slotKeys.contains(pixels::differenceBounds(slotA, slotB))) << "only the slot keys change";
    for (auto* key : {&bar.slotAKey, &bar.slotBKey, &bar.copyKey})
        EXPECT_FALSE(changedWithin(slotA, slotB, pixelArea(*key, scale)).isEmpty()) << key->getName();
    // Counts the key's pixels within 8 of warmText, which is the lit pill's colour.
    const auto pill = [&](const juce::Image& image, juce::Component& key)
    { return pixels::countNear(image, pixelArea(key, scale), orbel::palette::warmText, 8); };
    const int keyPixels =
        pixelArea(bar.slotBKey, scale).getWidth() * pixelArea(bar.slotBKey, scale).getHeight();
    // More than half of the key's pixels lit means a filled pill. Under a tenth means an unlit
    // key.
    EXPECT_GT(pill(slotB, bar.slotBKey), keyPixels / 2) << "B is the lit pill";
    EXPECT_LT(pill(slotB, bar.slotAKey), keyPixels / 10);
    EXPECT_GT(pill(slotA, bar.slotAKey), keyPixels / 2);

    bar.setBadge("UPDATE 1.2.0");
    const auto badged = snapshot(bar, scale);
    // badgeBounds is in bar units, so it is scaled to pixels before it is compared.
    const auto badge = pixels::scaled(bar.badgeBounds(), scale);
    ASSERT_FALSE(badge.isEmpty());
    EXPECT_TRUE(field.contains(badge)) << "the badge sits in the name field";
    // Adding the badge changes nothing outside the name field.
    EXPECT_TRUE(field.contains(pixels::differenceBounds(slotB, badged)));
    // The badge's text is found as the pixels within the field that are close to sand.
    const auto badgeText = pixels::boundsWhere(
        badged, field,
        [&](int x, int y) { return pixels::near(badged.getPixelAt(x, y), orbel::palette::sand, 20); });
    EXPECT_FALSE(badgeText.isEmpty()) << "the badge's text";
    EXPECT_TRUE(badge.contains(badgeText)) << "the badge's text stays in the badge";

    // Undo off, redo on.
    bar.setUndoRedo(false, true);
    const auto undoOff = snapshot(bar, scale);
    const auto undoChange = pixels::differenceBounds(badged, undoOff);
    EXPECT_FALSE(undoChange.isEmpty());
    // Only the undo key's area differs from the badged snapshot.
    EXPECT_TRUE(pixelArea(bar.undoKey, scale).contains(undoChange)) << "only the undo key dims";
    EXPECT_LT(pixels::brightness(undoOff, pixelArea(bar.undoKey, scale)),
              pixels::brightness(badged, pixelArea(bar.undoKey, scale)));
    writeRender(undoOff, "topbar_slotB_badge");

    // The tag alone, then a name far too long for the rest of the field: it ends before the tag.
    bar.setBadge({});
    // A tag with an empty name, and then neither. The difference between the two snapshots is the
    // tag's drawn area alone.
    bar.setPreset({}, "FACTORY");
    const auto tagOnly = snapshot(bar, scale);
    bar.setPreset({}, {});
    const auto tag = pixels::differenceBounds(snapshot(bar, scale), tagOnly);
    ASSERT_FALSE(tag.isEmpty());
    EXPECT_TRUE(field.contains(tag));
    // The name is far longer than the field, so it has to be cut.
    bar.setPreset("A very long preset name that cannot possibly fit into the name field", "FACTORY");
    const auto longName = snapshot(bar, scale);
    const auto name = pixels::differenceBounds(tagOnly, longName);
    ASSERT_FALSE(name.isEmpty());
    EXPECT_TRUE(field.contains(name));
    // The name starts no further left than 154.9 units scaled, less 2 pixels for anti-aliasing.
    EXPECT_GE(name.getX(), juce::roundToInt(154.9f * scale) - 2) << "the name starts after its inset";
    EXPECT_LE(name.getRight(), tag.getX()) << "the long name is cut before the tag";
    // The cut falls within 40 units of the tag, so the name fills the field rather than stopping
    // far short of it.
    EXPECT_GT(name.getRight(), tag.getX() - juce::roundToInt(40 * scale)) << "and fills the field up to it";

    // A synthetic mouse move to (200, 20), inside the name field, from the main mouse source. The
    // bar is both the event and the originating component.
    bar.mouseMove(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {200.0f, 20.0f}, {}, 0,
                                   0, 0, 0, 0, &bar, &bar, {}, {200.0f, 20.0f}, {}, 1, false));
    ASSERT_TRUE(bar.isNameHovered());
    const auto hovered = snapshot(bar, scale);
    // A low tolerance of 8, so that a faint outline still counts as a change.
    const auto outline = pixels::differenceBounds(longName, hovered, 8);
    EXPECT_FALSE(outline.isEmpty()) << "the outline lights up";
    EXPECT_TRUE(field.contains(outline));
    writeRender(hovered, "topbar_long_name_hover");

    // Wider: the right-hand keys keep to the right edge; the logos sit in their places.
    bar.setPreset("Long name, no tag: the name may run up to the field's end", {});
    // Widened to 1200, the menu key ends at 1188, 12 units from the right edge.
    bar.setSize(1200, 40);
    EXPECT_EQ(bar.menuKey.getRight(), 1188);
    bar.setLogos(squareMark(juce::Colours::orange), squareMark(juce::Colours::cyan));
    const auto logos = snapshot(bar, 1.0f);
    // The snapshot is at 1×, so these areas in units are also pixels.
    const juce::Rectangle<int> monogramArea{12, 7, 24, 25}, wordmarkArea{44, 11, 17, 17};
    const auto coloured = [&](juce::Colour colour)
    {
        return pixels::boundsWhere(logos, logos.getBounds(),
                                   [&](int x, int y)
                                   { return pixels::near(logos.getPixelAt(x, y), colour, 8); });
    };
    // The centre of each logo area shows its square's exact colour.
    EXPECT_EQ(logos.getPixelAt(24, 19), juce::Colours::orange);
    EXPECT_EQ(logos.getPixelAt(52, 19), juce::Colours::cyan);
    EXPECT_TRUE(monogramArea.contains(coloured(juce::Colours::orange)))
        << coloured(juce::Colours::orange).toString();
    EXPECT_TRUE(wordmarkArea.contains(coloured(juce::Colours::cyan)))
        << coloured(juce::Colours::cyan).toString();

    bar.showCopied();
    const auto copied = snapshot(bar, 1.0f);
    const auto copyChange = pixels::differenceBounds(logos, copied);
    EXPECT_FALSE(copyChange.isEmpty());
    // At 1×, the copy key's bounds in units are also its pixels.
    EXPECT_TRUE(bar.copyKey.getBounds().contains(copyChange)) << "COPIED shows in the copy key only";
    writeRender(copied, "topbar_wide_logos_copied");
}

TEST(GlassButtonRender, StatesToLookAt)
{
    juce::Component sheet;
    sheet.setSize(440, 100);
    juce::OwnedArray<orbel::GlassButton> buttons;
    struct Look
    {
        const char* label;
        bool accent, strong, enabled;
    };
    // One button per look: plain, strong glass, accent, and disabled.
    const Look looks[] = {{"PLAIN", false, false, true},
                          {"STRONG", false, true, true},
                          {"LOAD", true, false, true},
                          {"OFF", false, false, false}};
    int x = 10;
    for (const auto& look : looks)
    {
        auto* button = buttons.add(new orbel::GlassButton(look.label));
        button->accent = look.accent;
        button->strong = look.strong;
        button->setEnabled(look.enabled);
        // Buttons 96 wide with 10-unit gaps: x = 10, 116, 222 and 328.
        button->setBounds(x, 30, 96, 36);
        sheet.addAndMakeVisible(button);
        x += 106;
    }

    const juce::Colour backdrop(0xff3b1b11);
    // 880 × 200 is the 440 × 100 sheet at 2×.
    juce::Image image(juce::Image::ARGB, 880, 200, true);
    {
        juce::Graphics g(image);
        g.fillAll(backdrop);
        // The snapshot is drawn over an opaque backdrop, so wherever nothing was drawn the image
        // shows exactly the backdrop colour.
        g.drawImageAt(snapshot(sheet, 2.0f), 0, 0);
    }
    writeRender(image, "glass_buttons");

    // The bounds of every pixel outside all buttons that differs from the backdrop. Empty means
    // nothing spills out.
    const auto outsideEveryButton = pixels::boundsWhere(image, image.getBounds(),
                                                        [&](int px, int py)
                                                        {
                                                            for (auto* button : buttons)
                                                                if (pixelArea(*button, 2.0f).contains(px, py))
                                                                    return false;
                                                            return image.getPixelAt(px, py) != backdrop;
                                                        });
    EXPECT_TRUE(outsideEveryButton.isEmpty())
        << "drawn outside the buttons: " << outsideEveryButton.toString();

    // Each label is centred in its button, on the button's own fill.
    for (auto* button : buttons)
    {
        const auto area = pixelArea(*button, 2.0f);
        // Inset by 8 pixels to skip the edges. The fill is sampled at the inner area's left end,
        // halfway down.
        const auto inner = area.reduced(8);
        const auto fill = image.getPixelAt(inner.getX(), inner.getCentreY());
        // Label ink is any pixel that differs from the fill by more than 40.
        const auto label = pixels::inkBounds(image, inner, fill, 40);
        ASSERT_FALSE(label.isEmpty()) << button->getButtonText();
        EXPECT_NEAR(label.getCentreX(), area.getCentreX(), 3) << button->getButtonText();
        EXPECT_NEAR(label.getCentreY(), area.getCentreY(), 4) << button->getButtonText();
        // Wider than a sixth of the button, so the whole label is found and not a stray pixel.
        EXPECT_GT(label.getWidth(), area.getWidth() / 6) << button->getButtonText();
    }
    const auto fillOf = [&](int index)
    {
        const auto inner = pixelArea(*buttons[index], 2.0f).reduced(8);
        return image.getPixelAt(inner.getX(), inner.getCentreY());
    };
    EXPECT_GT(fillOf(1).getPerceivedBrightness(), fillOf(0).getPerceivedBrightness())
        << "strong glass is denser";
    EXPECT_TRUE(pixels::near(fillOf(2), orbel::accentColour(), 4))
        << "the accent key is filled with the accent";
    // The average brightness of the button's central region (half its width, a third of its
    // height) minus its fill brightness.
    const auto contrast = [&](int index)
    {
        const auto area = pixelArea(*buttons[index], 2.0f);
        return pixels::brightness(image,
                                  area.withSizeKeepingCentre(area.getWidth() / 2, area.getHeight() / 3)) -
               fillOf(index).getPerceivedBrightness();
    };
    // The disabled label's contrast must be under 60 % of the plain label's.
    EXPECT_LT(contrast(3), contrast(0) * 0.6f) << "the disabled label is faded";
}

TEST(GlassOverlayRender, OverTheTopBar)
{
    constexpr float scale = 2.0f;
    orbel::TopBar bar("SOLK");
    bar.setBadge("UPDATE 1.2.0");
    const auto bare = snapshot(bar, scale);
    // The panel size is 600 × 30 and the content is an empty component.
    orbel::GlassOverlay overlay(bar, std::make_unique<juce::Component>(), {600, 30}, nullptr);
    overlay.setSize(1000, 40);
    // The overlay is a child of the bar, so the bar's snapshot includes it.
    bar.addAndMakeVisible(overlay);
    const auto covered = snapshot(bar, scale);
    writeRender(covered, "glass_overlay_over_topbar");

    // A 600 × 30 panel centred in 1000 × 40: x = (1000 − 600) / 2 = 200 and y = (40 − 30) / 2 = 5.
    ASSERT_EQ(overlay.getPanel(), juce::Rectangle<int>(200, 5, 600, 30));
    const auto panel = pixels::scaled(overlay.getPanel().toFloat(), scale);
    // The veil darkens what lies outside the panel by about a third.
    for (const auto& outside : {juce::Rectangle<int>(0, 0, 120, 80), juce::Rectangle<int>(1880, 0, 120, 80)})
    {
        // The two strips are 120 pixels at each end, units 0 to 60 and 940 to 1000, both outside
        // the panel.
        const float ratio = pixels::brightness(covered, outside) / pixels::brightness(bare, outside);
        EXPECT_GT(ratio, 0.5f) << outside.toString();
        EXPECT_LT(ratio, 0.8f) << outside.toString();
    }
    // The panel is frosted glass: the keys and texts under it do not show through sharply.
    const auto inside = pixels::scaled({220.0f, 11.0f, 480.0f, 18.0f}, scale);
    // The bare bar has a step above 0.3 under the panel area; once covered, no step may exceed
    // 0.06.
    EXPECT_GT(sharpestStep(bare, inside), 0.3f);
    EXPECT_LT(sharpestStep(covered, inside), 0.06f);
    // The panel's centre is close to warmWindow, within 24.
    EXPECT_TRUE(pixels::near(covered.getPixelAt(panel.getCentreX(), panel.getCentreY()),
                             orbel::palette::warmWindow, 24));
}

TEST(ThemePaintersRender, PanelGlowInsetShadowTextAndSearchBox)
{
    juce::Image image(juce::Image::ARGB, 900, 300, true);
    {
        juce::Graphics g(image);
        // Everything below is drawn in units at 2×, so unit (x, y) lands on pixel (2x, 2y).
        g.addTransform(juce::AffineTransform::scale(2.0f));
        g.fillAll(juce::Colour(0xff3b1b11));

        juce::Path card;
        card.addRoundedRectangle(20.0f, 20.0f, 160.0f, 90.0f, 6.0f);
        // The glow is drawn first and the panel background over it.
        orbel::drawGlowStroke(g, card, juce::Colours::black.withAlpha(0.6f), 0.0f, 6.0f, 12.0f);
        orbel::drawPanelBackground(g, {20.0f, 20.0f, 160.0f, 90.0f});
        // Text centred on x = 100 units, which is pixel 200, checked further down.
        orbel::drawTextAt(g, "PANEL", 100.0f, 30.0f, 20.0f, orbel::anchorCentre,
                          orbel::themeFont(2, 14.0f, 0.1f), juce::Colour(0xfffbece2));

        struct Well
        {
            float y, radius;
            const char* label;
            float labelX;
            int anchor;
        };
        // The soft well sits at y = 30 with radius 3 and a label anchored right at 405. The hard
        // well sits at y = 80 with radius 0 and a label anchored left at 215.
        for (const auto& well : {Well{30.0f, 3.0f, "inset, soft", 405.0f, orbel::anchorRight},
                                 Well{80.0f, 0.0f, "inset, hard line", 215.0f, orbel::anchorLeft}})
        {
            juce::Path shape;
            shape.addRoundedRectangle(210.0f, well.y, 200.0f, 30.0f, 3.0f);
            g.setColour(juce::Colour(0xff26110b));
            g.fillPath(shape);
            orbel::drawInsetShadow(g, shape, juce::Colours::black, 0.0f, 1.0f, well.radius);
            orbel::drawTextAt(g, well.label, well.labelX, well.y, 30.0f, well.anchor,
                              orbel::themeFont(1, 12.0f, 0.0f), juce::Colour(0xffe6ac92));
        }
    }

    juce::TextEditor search;
    orbel::styleTextBox(search, "Search presets, tags, descriptions...", true);
    search.setBounds(0, 0, 260, 32);
    // 520 × 64 is the 260 × 32 box at 2×.
    juce::Image box(juce::Image::ARGB, 520, 64, true);
    {
        juce::Graphics g(box);
        g.fillAll(juce::Colour(0xff26110b));
        g.drawImageAt(snapshot(search, 2.0f), 0, 0);
    }
    {
        juce::Graphics g(image);
        // Placed at pixel (20, 232), the same area as searchArea below.
        g.drawImageAt(box, 20, 240 - 8);
    }
    writeRender(image, "theme_painters");

    // The bounds of the pixels within the area that are within 30 of the colour.
    const auto textIn = [&image](juce::Rectangle<int> area, juce::Colour colour)
    {
        return pixels::boundsWhere(
            image, area, [&](int x, int y) { return pixels::near(image.getPixelAt(x, y), colour, 30); });
    };
    const auto panelText = textIn({40, 40, 320, 180}, juce::Colour(0xfffbece2));
    ASSERT_FALSE(panelText.isEmpty());
    EXPECT_NEAR(panelText.getCentreX(), 200, 3) << "centred on its anchor";
    // Pixel rows 60 to 100 are units 30 to 50, the text's 20-unit band starting at y = 30.
    EXPECT_TRUE(juce::Rectangle<int>(40, 60, 320, 40).contains(panelText)) << panelText.toString();

    // The soft label's band starts at unit 30 (pixel 60), the hard one's at unit 80 (pixel 160).
    const auto softLabel = textIn({420, 60, 400, 60}, juce::Colour(0xffe6ac92));
    const auto hardLabel = textIn({420, 160, 400, 60}, juce::Colour(0xffe6ac92));
    ASSERT_FALSE(softLabel.isEmpty());
    ASSERT_FALSE(hardLabel.isEmpty());
    // The right anchor at 405 units is pixel 810; one more pixel is allowed.
    EXPECT_LE(softLabel.getRight(), 810 + 1) << "ends at its right anchor";
    EXPECT_GE(softLabel.getRight(), 800);
    // The left anchor at 215 units is pixel 430; up to 8 pixels of side bearing are allowed.
    EXPECT_GE(hardLabel.getX(), 430) << "starts at its left anchor";
    EXPECT_LE(hardLabel.getX(), 438);

    // The glow darkens the backdrop below the card, and fades out before the picture's edges.
    const juce::Colour backdrop(0xff3b1b11);
    // Pixel (200, 226) is unit (100, 113), 3 units below the card's bottom edge at 110.
    EXPECT_LT(image.getPixelAt(200, 226).getPerceivedBrightness(), backdrop.getPerceivedBrightness() - 0.02f);
    // Points far from the card must be exactly the backdrop.
    EXPECT_EQ(image.getPixelAt(4, 150), backdrop);
    EXPECT_EQ(image.getPixelAt(880, 20), backdrop);
    // Each well is shaded from its top edge inwards.
    for (const auto& [x, top] : {std::pair{500, 60}, std::pair{700, 160}})
        EXPECT_LT(image.getPixelAt(x, top + 1).getPerceivedBrightness(),
                  image.getPixelAt(x, top + 30).getPerceivedBrightness() - 0.01f)
            << "well at " << top;

    // The search box's hint starts after the room left for the icon (32 units) and stays inside the box.
    const juce::Rectangle<int> searchArea{20, 232, 520, 64};
    // The hint is measured against the fill sampled at (24, 264), near the box's left edge, with a
    // tolerance of 40.
    const auto hint = pixels::inkBounds(image, searchArea.reduced(4), image.getPixelAt(24, 264), 40);
    ASSERT_FALSE(hint.isEmpty());
    // 32 units of icon room are 64 pixels at 2×; up to 6 more are allowed for the first glyph's
    // bearing.
    EXPECT_GE(hint.getX(), searchArea.getX() + 2 * 32);
    EXPECT_LE(hint.getX(), searchArea.getX() + 2 * 32 + 6);
    EXPECT_GT(hint.getWidth(), 200) << "the whole hint";
}

TEST(ToolKeyRender, KeyStatesToLookAt)
{
    struct State
    {
        bool highlighted, down, enabled, toggled;
    };
    // Columns: rest, hover, hover and down, hover while disabled, toggled, toggled and hovered.
    const State states[] = {{false, false, true, false}, {true, false, true, false},
                            {true, true, true, false},   {true, false, false, false},
                            {false, false, true, true},  {true, false, true, true}};
    // Each cell is 40 units and the whole sheet is drawn at 3×.
    const int scale = 3, cell = 40;
    juce::Image image(juce::Image::ARGB, cell * 6 * scale, cell * 3 * scale, true);
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale((float)scale));
    g.fillAll(juce::Colour(0xff3b1b11));

    juce::Component parent;
    parent.setSize(100, 40);
    const char* names[] = {"SAVE", "undo", "A"};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 6; ++column)
        {
            // Only the third row is toggle-style.
            orbel::parts::ToolKey key(names[row], row == 2);
            if (row == 1)
                key.glyph = "\xe2\x86\xb6";
            // Keys here are 32 × 23.
            key.setBounds(0, 0, 32, 23);
            parent.addAndMakeVisible(key);
            const auto& state = states[column];
            key.setEnabled(state.enabled);
            key.setToggleState(state.toggled, juce::dontSendNotification);

            // Restores the origin after each key, so setOrigin does not add up across keys.
            juce::Graphics::ScopedSaveState saved(g);
            // Each key sits 4 units in and 8 units down within its cell.
            g.setOrigin(column * cell + 4, row * cell + 8);
            key.paintButton(g, state.highlighted, state.down);
        }
    writeRender(image, "toolkey_states");

    const juce::Colour backdrop(0xff3b1b11);
    // A key's area in pixels: its unit rectangle times 3.
    const auto keyArea = [&](int row, int column)
    { return juce::Rectangle<int>(column * cell + 4, row * cell + 8, 32, 23) * scale; };
    const auto keyImage = [&](int row, int column) { return image.getClippedImage(keyArea(row, column)); };
    const auto outsideEveryKey = pixels::boundsWhere(image, image.getBounds(),
                                                     [&](int x, int y)
                                                     {
                                                         for (int row = 0; row < 3; ++row)
                                                             for (int column = 0; column < 6; ++column)
                                                                 if (keyArea(row, column).contains(x, y))
                                                                     return false;
                                                         return image.getPixelAt(x, y) != backdrop;
                                                     });
    EXPECT_TRUE(outsideEveryKey.isEmpty()) << "drawn outside the keys: " << outsideEveryKey.toString();

    for (int row = 0; row < 3; ++row)
    {
        // Column 0 is the resting key. Its content is whatever differs from the backdrop by more
        // than 40.
        const auto content = pixels::inkBounds(keyImage(row, 0), backdrop, 40);
        ASSERT_FALSE(content.isEmpty()) << names[row];
        // The key centre is 16 units, pixel 48, across, and 23 × 3 / 2 = 34 pixels down in integer
        // division.
        EXPECT_NEAR(content.getCentreX(), 16 * scale, 4) << names[row] << " is centred";
        EXPECT_NEAR(content.getCentreY(), 23 * scale / 2, 5) << names[row] << " is centred";

        EXPECT_FALSE(pixels::differenceBounds(keyImage(row, 0), keyImage(row, 1)).isEmpty())
            << names[row] << ": hovering shows";
        EXPECT_FALSE(pixels::differenceBounds(keyImage(row, 1), keyImage(row, 2)).isEmpty())
            << names[row] << ": pressing shows";
        EXPECT_LT(pixels::brightness(image, keyArea(row, 3)), pixels::brightness(image, keyArea(row, 0)))
            << names[row] << ": disabled is dimmer";

        const bool pill = row == 2;
        const int keyPixels = keyArea(row, 0).getWidth() * keyArea(row, 0).getHeight();
        // Columns 4 and 5 are toggled. Each is compared with the untoggled column four to its
        // left.
        for (const int toggled : {4, 5})
        {
            const int lit = pixels::countNear(image, keyArea(row, toggled), orbel::palette::warmText, 8);
            if (pill)
                EXPECT_GT(lit, keyPixels / 2) << "the toggled slot key is a lit pill";
            else
                EXPECT_TRUE(
                    pixels::differenceBounds(keyImage(row, toggled - 4), keyImage(row, toggled)).isEmpty())
                    << names[row] << ": a plain key ignores the toggle";
        }
    }
}
