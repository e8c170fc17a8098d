/*
 * Paints the preset-metadata plate in back-to-front layers. First a dimmed backdrop over the whole
 * component, then a glass card with rivets, a title and a separator, then the field headings, the
 * four field frames with the chosen category, the tag chips with the add element, and finally the
 * two buttons. Each helper reads the plate's own state (hover, the text boxes' focus, tags,
 * tagEditing, categoryIndex) and its geometry functions (card(), the field rectangles,
 * layoutTagRow(), the button rectangles). Hover and focus therefore change only colours and
 * outlines, never where things sit.
 */
#include "uikit/PresetMetaPlate.h"

#include "uikit/GlassPainters.h"
#include "uikit/Juce7Compat.h"
#include "uikit/Palette.h"
#include "uikit/ThemeFont.h"

namespace orbel
{
namespace
{
// The palette cream with a 0..255 alpha byte. The int is cast to uint8, so a value outside that
// range wraps instead of clamping.
juce::Colour cream(int alpha)
{
    return palette::cream.withAlpha((juce::uint8)alpha);
}

// One label font for chip labels, the overflow count and the add element, so all three match.
juce::Font chipLabelFont()
{
    return themeFont(1, 11.0f, 0.12f);
}

juce::Path roundedPath(juce::Rectangle<float> r, float corner)
{
    juce::Path path;
    path.addRoundedRectangle(r, corner);
    return path;
}

// The rectangle is shrunk by half a pixel so the 1 px stroke lies wholly inside r rather than
// straddling its edge.
void outline(juce::Graphics& g, juce::Rectangle<float> r, float corner, juce::Colour colour)
{
    g.setColour(colour);
    g.drawRoundedRectangle(r.reduced(0.5f), corner, 1.0f);
}
} // namespace

// The backdrop, when valid, is stretched over the full bounds. The 0x99 veil after it is always
// laid down, so the plate reads as dimmed even without a backdrop.
void PresetMetaPlate::paint(juce::Graphics& g)
{
    const auto whole = getLocalBounds().toFloat();
    if (backdrop.isValid())
        g.drawImage(backdrop, whole, juce::RectanglePlacement::stretchToFit);
    g.fillAll(palette::warmMenu.withAlpha((juce::uint8)0x99));

    paintCard(g);
    paintHeadings(g);
    paintFields(g);
    // The tag row layout is computed once per paint and handed over. This way the chips, the
    // overflow count and the add element all use the same rectangles.
    paintTagRow(g, layoutTagRow());
    drawButton(g, cancelButton(), "CANCEL", hover == hoverCancel, false);
    drawButton(g, saveButton(), "SAVE", hover == hoverSave, true);
}

// The dark glow is drawn first and outside any clip, so it spreads around the card. The body is
// then painted inside the card's shape. The rims, rivets, title and separator come last, on top.
void PresetMetaPlate::paintCard(juce::Graphics& g) const
{
    const auto area = card();
    const auto shape = roundedPath(area, 10.0f);
    drawGlowStroke(g, shape, juce::Colour(0xba000000), 0.0f, 18.0f, 40.0f);
    {
        // The saved state undoes the clip at the end of this block, so the rims and rivets drawn
        // after it can reach the shape's edge.
        juce::Graphics::ScopedSaveState saved(g);
        g.reduceClipRegion(shape);
        // The backdrop is drawn again with the same full-component placement as in paint, so
        // inside the card it lines up exactly but without the veil.
        if (backdrop.isValid())
            g.drawImage(backdrop, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
        g.setGradientFill(juce::ColourGradient(palette::warmWidget.withAlpha((juce::uint8)0xb8), 0.0f,
                                               area.getY(), palette::warmMenu.withAlpha((juce::uint8)0xd1),
                                               0.0f, area.getBottom(), false));
        g.fillRect(area);
        g.setGradientFill(juce::ColourGradient(cream(0x1a), area.getX(), area.getY(), cream(0x00),
                                               area.getX() + 62.016f, area.getY() + 105.7312f, false));
        g.fillRect(area);
        g.setColour(cream(0x04));
        // Faint 1 px vertical lines every 3 px across the card give it a brushed texture.
        for (float x = area.getX(); x < area.getRight(); x += 3.0f)
            g.fillRect(x, area.getY(), 1.0f, area.getHeight());
    }
    // A highlight along the top inside edge, a faint cream inner rim 1.5 px in with a 9 px corner,
    // then a dark outer edge 0.5 px in with the card's 10 px corner.
    drawInsetShadow(g, shape, cream(0x47), 0.0f, 1.0f, 0.0f);
    g.setColour(cream(0x1f));
    g.drawRoundedRectangle(area.reduced(1.5f), 9.0f, 1.0f);
    g.setColour(juce::Colour(0x99000000));
    g.drawRoundedRectangle(area.reduced(0.5f), 10.0f, 1.0f);

    // Offsets are from the card's top-left. 17 and 463 across, 17 and 279 down, place the rivets
    // 17 px in from each corner of a 480 × 296 card; another card size needs other offsets.
    for (const auto corner : {juce::Point<float>(17.0f, 17.0f), juce::Point<float>(463.0f, 17.0f),
                              juce::Point<float>(17.0f, 279.0f), juce::Point<float>(463.0f, 279.0f)})
        drawRivet(g, area.getPosition() + corner);

    drawTextAt(g, title.toUpperCase(), area.getX() + 34.0f, area.getY() + 24.0f, 18.0f, anchorLeft,
               themeFont(2, 15.0f, 0.16f), palette::warmText);

    // Starts 34 px in and is 412 px wide, so it ends 34 px before the right edge of a 480 px card.
    const juce::Rectangle<float> separator(area.getX() + 34.0f, area.getY() + 50.0f, 412.0f, 1.0f);
    // Both ends are fully transparent and the middle stop is 0x38, so the line fades in and out
    // towards the card's sides.
    juce::ColourGradient fade(cream(0x00), separator.getX(), 0.0f, cream(0x00), separator.getRight(), 0.0f,
                              false);
    fade.addColour(0.5, cream(0x38));
    g.setGradientFill(fade);
    g.fillRect(separator);
}

// Headings sit at fixed offsets from the card's top-left. NAME and CATEGORY share a line, and TAGS
// and DESCRIPTION sit 58 px apart below them.
void PresetMetaPlate::paintHeadings(juce::Graphics& g) const
{
    const auto font = themeFont(1, 9.0f, 0.3f);
    const auto at = [&](const char* text, float x, float y) {
        drawTextAt(g, text, card().getX() + x, card().getY() + y, 12.0f, anchorLeft, font,
                   palette::warmSilver);
    };
    at("NAME", 34.0f, 64.0f);
    at("CATEGORY", 298.0f, 64.0f);
    at("TAGS", 34.0f, 122.0f);
    at("DESCRIPTION", 34.0f, 180.0f);

    // Ends at the name field's right edge, on the heading's line.
    drawTextAt(g, nameNote(), card().getX() + 284.0f, card().getY() + 64.0f, 12.0f, anchorRight,
               themeFont(1, 11.0f, 0.02f), palette::amber);
}

void PresetMetaPlate::paintFields(juce::Graphics& g) const
{
    // The name field shows its focus ring only while requireName is set as well as while the name
    // box has the keyboard focus.
    drawField(g, nameField(), requireName && nameBox.hasKeyboardFocus(true));
    // The category field is not a text box: its highlight follows the pointer hovering over it
    // instead of focus.
    drawField(g, categoryField(), hover == hoverCategory);
    drawField(g, tagRowArea(), tagBox.hasKeyboardFocus(true));
    drawField(g, descriptionField(), descriptionBox.hasKeyboardFocus(true));

    const auto field = categoryField();
    // categoryIndex must be a valid index into options.categories; the value is drawn 10 px in
    // from the field's left edge.
    drawTextAt(g, options.categories[categoryIndex], field.getX() + 10.0f, field.getY(), 30.0f, anchorLeft,
               themeFont(2, 15.0f, 0.02f), palette::warmText);
    // The theme faces have no "▾"; it comes from the symbol face.
    drawTextAt(g, juce::String::fromUTF8("\xe2\x96\xbe"), field.getX() + 136.0f, field.getY(), 30.0f,
               anchorCentre, symbolFont(13.0f), palette::sand);
}

void PresetMetaPlate::paintTagRow(juce::Graphics& g, const TagRow& row) const
{
    const auto labelFont = chipLabelFont();
    const auto markFont = themeFont(4, 12.0f, 0.0f);
    for (int i = 0; i < row.chips.size(); ++i)
    {
        const auto r = row.chips[i];
        // Chip hover ids run upwards from hoverChip, so hover == hoverChip + i marks chip i.
        const bool hovered = hover == hoverChip + i;
        g.setColour(juce::Colour(0x4c000000));
        g.fillRoundedRectangle(r, 4.0f);
        outline(g, r, 4.0f, cream(hovered ? 0x3d : 0x1f));
        // Chip i shows tags[i], so the row must never hold more chips than there are tags.
        drawTextAt(g, tags[i].toUpperCase(), r.getX() + 8.0f, r.getY(), r.getHeight(), anchorLeft, labelFont,
                   palette::warmMist);
        // A mark centred 9 px from the chip's right edge, in face 4, turning from silver to sand
        // when the chip is hovered.
        drawTextAt(g, juce::String::fromUTF8("\xc3\x97"), r.getRight() - 9.0f, r.getY(), r.getHeight(),
                   anchorCentre, markFont, hovered ? palette::sand : palette::warmSilver);
    }

    // The count is of the tags that got no chip. For example, 7 tags with 4 chips laid out shows
    // "+3". Nothing is drawn when the layout leaves no overflow rectangle.
    if (!row.overflow.isEmpty())
        drawTextAt(g, "+" + juce::String(tags.size() - row.chips.size()), row.overflow.getCentreX(),
                   row.overflow.getY(), 20.0f, anchorCentre, labelFont, palette::warmSilver);

    paintAddElement(g, row.add);
}

// Two states. While a tag is being typed, the add rectangle becomes an amber-framed box, with any
// suggestion to its right. Otherwise it is a dashed "+ ADD TAG" key.
void PresetMetaPlate::paintAddElement(juce::Graphics& g, juce::Rectangle<float> add) const
{
    const auto labelFont = chipLabelFont();
    if (tagEditing)
    {
        g.setColour(juce::Colour(0x4c000000));
        g.fillRoundedRectangle(add, 4.0f);
        outline(g, add, 4.0f, palette::amber.withAlpha((juce::uint8)0x73));
        const auto suggestion = tagSuggestion();
        // With no suggestion, only the framed box is drawn.
        if (suggestion.isEmpty())
            return;
        // The tab arrow is not in the theme faces: it is drawn from the symbol face, the tag after it.
        const auto arrow = juce::String::fromUTF8("\xe2\x87\xa5 ");
        const auto arrowFont = symbolFont(11.0f);
        // The suggestion starts 8 px past the box. The label is shifted by the arrow's width
        // measured in the symbol font, because the two parts use different fonts.
        const float x = add.getRight() + 8.0f;
        drawTextAt(g, arrow, x, add.getY(), add.getHeight(), anchorLeft, arrowFont, palette::warmSilver);
        drawTextAt(g, suggestion.toUpperCase(), x + compat::stringWidth(arrowFont, arrow), add.getY(),
                   add.getHeight(), anchorLeft, labelFont, palette::warmSilver);
        return;
    }

    const bool hovered = hover == hoverAddTag;
    juce::Path dashed;
    const float dashes[] = {3.0f, 2.0f};
    // createDashedStroke turns the rounded outline into a path of 3 px dashes with 2 px gaps. That
    // path is filled rather than stroked.
    juce::PathStrokeType(1.0f).createDashedStroke(dashed, roundedPath(add.reduced(0.5f), 4.0f), dashes, 2);
    g.setColour(cream(hovered ? 0x59 : 0x33));
    g.fillPath(dashed);
    drawTextAt(g, "+ ADD TAG", add.getCentreX(), add.getY(), add.getHeight(), anchorCentre, labelFont,
               hovered ? palette::warmMist : palette::warmSilver);
}

// Every field gets the same dark fill and inner shadow. Focus adds a soft 2 px amber halo 1 px
// outside the field and turns the outline from faint cream to amber.
void PresetMetaPlate::drawField(juce::Graphics& g, juce::Rectangle<float> r, bool focused)
{
    const auto shape = roundedPath(r, 5.0f);
    g.setColour(palette::warmMenu.withAlpha((juce::uint8)0x8c));
    g.fillPath(shape);
    drawInsetShadow(g, shape, juce::Colour(0x73000000), 0.0f, 1.0f, 3.0f);
    if (focused)
    {
        g.setColour(palette::amber.withAlpha((juce::uint8)0x1f));
        g.drawRoundedRectangle(r.expanded(1.0f), 6.0f, 2.0f);
    }
    outline(g, r, 5.0f, focused ? palette::amber.withAlpha((juce::uint8)0x8c) : cream(0x17));
}

void PresetMetaPlate::drawButton(juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text,
                                 bool hovered, bool primary)
{
    const auto shape = roundedPath(r, 5.0f);
    drawGlowStroke(g, shape, juce::Colour(0x73000000), 0.0f, 2.0f, 6.0f);
    // Hover raises both gradient stops by 0.06: the top goes from 0.16 to 0.22 and the bottom from
    // 0.04 to 0.10. The button brightens without changing shape.
    const float lift = hovered ? 0.06f : 0.0f;
    g.setGradientFill(juce::ColourGradient(palette::cream.withAlpha(0.16f + lift), 0.0f, r.getY(),
                                           palette::cream.withAlpha(0.04f + lift), 0.0f, r.getBottom(),
                                           false));
    g.fillPath(shape);
    drawInsetShadow(g, shape, cream(0x40), 0.0f, 1.0f, 0.0f);
    // The primary button is marked only by its amber outline and sand text; the layers are
    // otherwise the same.
    outline(g, r, 5.0f, primary ? palette::amber.withAlpha((juce::uint8)0x73) : cream(0x2e));
    drawTextAt(g, text, r.getCentreX(), r.getY(), r.getHeight(), anchorCentre, themeFont(2, 10.0f, 0.2f),
               primary ? palette::sand : palette::warmText);
}

// a and b are the top-left of the 12 px dome centred on centre. The 18 px halo starts 3 px further
// out so it is concentric. The 13 px shadow is shifted so its centre sits 2 px below the dome's.
void PresetMetaPlate::drawRivet(juce::Graphics& g, juce::Point<float> centre)
{
    const float a = centre.x - 6.0f;
    const float b = centre.y - 6.0f;
    g.setColour(cream(0x0f));
    g.fillEllipse(a - 3.0f, b - 3.0f, 18.0f, 18.0f);
    g.setColour(juce::Colour(0x99000000));
    g.fillEllipse(a - 0.5f, b + 1.5f, 13.0f, 13.0f);

    // A radial gradient centred up and to the left of the dome's middle, reaching 9.6 px, gives it
    // an off-centre highlight.
    juce::ColourGradient dome(palette::warmHaze, a + 4.2f, b + 3.6f, palette::warmSlate, a + 4.2f + 9.6f,
                              b + 3.6f, true);
    dome.addColour(0.5625, palette::warmSilver);
    g.setGradientFill(dome);
    g.fillEllipse(a, b, 12.0f, 12.0f);
    g.setColour(juce::Colour(0x73000000));
    g.drawEllipse(a + 0.5f, b + 0.5f, 11.0f, 11.0f, 1.0f);
}
} // namespace orbel
