// Renders the top bar and the glass keys into images, checks a few pixels and writes PNGs under the
// build tree (tests/renders) for a look by eye.
#include "uikit/GlassButton.h"
#include "uikit/GlassOverlay.h"
#include "uikit/GlassPainters.h"
#include "uikit/TextBoxStyle.h"
#include "uikit/ThemeFont.h"
#include "uikit/TopBar.h"
#include "support/RenderFiles.h"

#include <gtest/gtest.h>

namespace
{
juce::Image snapshot(juce::Component& component, float scale)
{
    return component.createComponentSnapshot(component.getLocalBounds(), true, scale);
}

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
        ASSERT_EQ(image.getWidth(), juce::roundToInt(1000 * scale));
        const int ruleRow = juce::roundToInt(39 * scale);
        // warmMenu darkened by 0.6: each channel times 0.625, truncated; the sheen stops above it.
        EXPECT_EQ(image.getPixelAt(500, ruleRow).getARGB(), 0xff170a06u) << "scale " << scale;
        EXPECT_LT(image.getPixelAt(2, 0).getRed(), 0x3b) << "the left end is darkened";
        EXPECT_GT(image.getPixelAt(juce::roundToInt(730 * scale), 0).getRed(), 0x3b) << "a bright band";
        writeRender(image, "topbar_default_x" + juce::String((int)scale));
    }
}

TEST(TopBarRender, StatesToLookAt)
{
    orbel::TopBar bar("SOLK");
    bar.setSlot(1, juce::String::fromUTF8("B \xe2\x86\x92 A"));
    bar.setBadge("UPDATE 1.2.0");
    bar.setPreset("Vocal Glue", "USER");
    bar.setUndoRedo(false, true);
    writeRender(snapshot(bar, 2.0f), "topbar_slotB_badge");

    bar.setBadge({});
    bar.setPreset("A very long preset name that cannot possibly fit into the name field", "FACTORY");
    bar.mouseMove(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {200.0f, 20.0f}, {}, 0,
                                   0, 0, 0, 0, &bar, &bar, {}, {200.0f, 20.0f}, {}, 1, false));
    writeRender(snapshot(bar, 2.0f), "topbar_long_name_hover");

    bar.setPreset("Long name, no tag: the name may run up to the field's end", {});
    bar.showCopied();
    bar.setSize(1200, 40);
    bar.setLogos(squareMark(juce::Colours::orange), squareMark(juce::Colours::cyan));
    writeRender(snapshot(bar, 1.0f), "topbar_wide_logos_copied");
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
        button->setBounds(x, 30, 96, 36);
        sheet.addAndMakeVisible(button);
        x += 106;
    }

    juce::Image image(juce::Image::ARGB, 880, 200, true);
    {
        juce::Graphics g(image);
        g.fillAll(juce::Colour(0xff3b1b11));
        g.drawImageAt(snapshot(sheet, 2.0f), 0, 0);
    }
    writeRender(image, "glass_buttons");
}

TEST(GlassOverlayRender, OverTheTopBar)
{
    orbel::TopBar bar("SOLK");
    bar.setBadge("UPDATE 1.2.0");
    orbel::GlassOverlay overlay(bar, std::make_unique<juce::Component>(), {600, 30}, nullptr);
    overlay.setSize(1000, 40);
    bar.addAndMakeVisible(overlay);
    writeRender(snapshot(bar, 2.0f), "glass_overlay_over_topbar");
}

TEST(ThemePaintersRender, PanelGlowInsetShadowTextAndSearchBox)
{
    juce::Image image(juce::Image::ARGB, 900, 300, true);
    {
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(2.0f));
        g.fillAll(juce::Colour(0xff3b1b11));

        juce::Path card;
        card.addRoundedRectangle(20.0f, 20.0f, 160.0f, 90.0f, 6.0f);
        orbel::drawGlowStroke(g, card, juce::Colours::black.withAlpha(0.6f), 0.0f, 6.0f, 12.0f);
        orbel::drawPanelBackground(g, {20.0f, 20.0f, 160.0f, 90.0f});
        orbel::drawTextAt(g, "PANEL", 100.0f, 30.0f, 20.0f, orbel::anchorCentre,
                          orbel::themeFont(2, 14.0f, 0.1f), juce::Colour(0xfffbece2));

        struct Well
        {
            float y, radius;
            const char* label;
            float labelX;
            int anchor;
        };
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
    juce::Image box(juce::Image::ARGB, 520, 64, true);
    {
        juce::Graphics g(box);
        g.fillAll(juce::Colour(0xff26110b));
        g.drawImageAt(snapshot(search, 2.0f), 0, 0);
    }
    {
        juce::Graphics g(image);
        g.drawImageAt(box, 20, 240 - 8);
    }
    writeRender(image, "theme_painters");
}

TEST(ToolKeyRender, KeyStatesToLookAt)
{
    struct State
    {
        bool highlighted, down, enabled, toggled;
    };
    const State states[] = {{false, false, true, false}, {true, false, true, false},
                            {true, true, true, false},   {true, false, false, false},
                            {false, false, true, true},  {true, false, true, true}};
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
            orbel::parts::ToolKey key(names[row], row == 2);
            if (row == 1)
                key.glyph = "\xe2\x86\xb6";
            key.setBounds(0, 0, 32, 23);
            parent.addAndMakeVisible(key);
            const auto& state = states[column];
            key.setEnabled(state.enabled);
            key.setToggleState(state.toggled, juce::dontSendNotification);

            juce::Graphics::ScopedSaveState saved(g);
            g.setOrigin(column * cell + 4, row * cell + 8);
            key.paintButton(g, state.highlighted, state.down);
        }
    writeRender(image, "toolkey_states");
}
