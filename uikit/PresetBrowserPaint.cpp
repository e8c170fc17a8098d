// The browser's drawing, back to front: panel, title, search field, chips, list, footer.
#include "uikit/PresetBrowserBase.h"

#include "uikit/Juce7Compat.h"
#include "uikit/AccentColour.h"
#include "uikit/GlassPainters.h"
#include "uikit/Palette.h"
#include "uikit/TextBoxStyle.h"
#include "uikit/ThemeColours.h"
#include "uikit/ThemeFont.h"
#include "uikit/PresetListFilter.h"

namespace orbel
{
namespace
{
// Matches the 34 px star box in PresetBrowserBase.cpp; the text columns begin after it.
constexpr float starWidth = 34.0f;

// Draws a single line of text clipped to the box; with ellipsis set, text that is too long is
// shortened with dots instead of being cut off.
void drawLine(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box, const juce::Font& font,
              juce::Colour colour, juce::Justification justification, bool ellipsis)
{
    g.setFont(font);
    g.setColour(colour);
    g.drawText(text, box, justification, ellipsis);
}
} // namespace

// Where the columns of the list begin, as fractions of the column area.
struct PresetBrowserBase::Columns
{
    float left = 0, width = 0;
    // Without a colour column, name, category and settings split the area 0.4, 0.2 and 0.4, and
    // colour takes no width.
    float name = 0.4f, category = 0.2f, colour = 0.0f, settings = 0.4f;
    bool withColour = false;

    // Each column starts after the fractions before it: with left at 100 and a width of 600,
    // category starts at 340 and settings at 460.
    float categoryX() const { return left + width * name; }
    float colourX() const { return left + width * (name + category); }
    float settingsX() const { return left + width * (name + category + colour); }
};

PresetBrowserBase::Columns PresetBrowserBase::columns() const
{
    Columns c;
    c.left = layout.listLeft + starWidth;
    c.width = listWidth() - starWidth;
    // The colour column appears only when the callbacks give it a header label.
    c.withColour = callbacks.colourLabel.isNotEmpty();
    if (c.withColour)
    {
        c.name = layout.nameFraction;
        c.category = layout.categoryFraction;
        c.colour = layout.colourFraction;
        // Settings takes whatever the layout's three fractions leave: 0.35, 0.2 and 0.15 leave
        // 0.3.
        c.settings = 1.0f - c.name - c.category - c.colour;
    }
    return c;
}

juce::Rectangle<float> PresetBrowserBase::chipBounds(int chip) const
{
    // Chips fill a column before moving to the next: in two columns, 7 chips give 4 per column, so
    // chip 5 lands in column 1, row 1.
    const int perColumn =
        layout.twoChipColumns ? juce::jmax(1, (chips.size() + 1) / 2) : juce::jmax(1, chips.size());
    return {layout.chipX + layout.chipPitchX * (float)(chip / perColumn),
            layout.chipY + layout.chipPitchY * (float)(chip % perColumn), layout.chipWidth,
            layout.chipHeight};
}

int PresetBrowserBase::chipAt(juce::Point<float> point, bool lastHit) const
{
    int hit = -1;
    for (int i = 0; i < chips.size(); ++i)
        if (chipBounds(i).contains(point))
        {
            hit = i;
            // With lastHit off, the loop stops at the first match; with it on, later matches
            // replace earlier ones.
            if (!lastHit)
                break;
        }
    return hit;
}

void PresetBrowserBase::paint(juce::Graphics& g)
{
    paintPanel(g);
    drawLine(g, "PRESETS", {layout.titleX, layout.titleY, layout.titleWidth, layout.titleHeight},
             themeFont(2, 16.0f, 0.3f), palette::warmSilver, juce::Justification::centredLeft, false);
    paintSearchField(g);
    paintChips(g);

    const auto h = (float)getHeight();
    g.setColour(tintWithAlpha(0.08f));
    // The sidebar divider is a 1 px line from dividerTop down to dividerBottomMargin above the
    // bottom.
    g.fillRect(layout.dividerX, layout.dividerTop, 1.0f, h - layout.dividerTop - layout.dividerBottomMargin);

    const auto cols = columns();
    paintHeaders(g, cols);
    const auto rows = visibleItems();
    paintRows(g, rows, cols);
    paintEmptyOrThumb(g, rows);
    paintFooter(g);
}

void PresetBrowserBase::paintPanel(juce::Graphics& g) const
{
    const auto w = (float)getWidth(), h = (float)getHeight();
    const auto inset = layout.panelInset, top = layout.panelTop;
    // The panel spans the width less the inset on each side, from panelTop down to
    // panelBottomMargin above the bottom.
    const juce::Rectangle<float> panel{inset, top, w - 2 * inset, h - top - layout.panelBottomMargin};
    g.setColour(palette::warmMenu.withAlpha(0.76f));
    g.fillRoundedRectangle(panel, 8.0f);
    // A faint highlight fades out over the first 120 px of the panel, drawn over the base fill.
    g.setGradientFill(
        juce::ColourGradient::vertical(tintWithAlpha(0.04f), top, tintWithAlpha(0.0f), top + 120.0f));
    g.fillRoundedRectangle(panel, 8.0f);
    g.setColour(tintWithAlpha(0.08f));
    // Drawn half a pixel in so the 1 px outline falls on whole pixels; jmax keeps the size from
    // going negative on a tiny panel.
    g.drawRoundedRectangle(inset + 0.5f, top + 0.5f, juce::jmax(0.0f, panel.getWidth() - 1.0f),
                           juce::jmax(0.0f, panel.getHeight() - 1.0f), 8.0f, 1.0f);
    g.setColour(tintWithAlpha(0.1f));
    g.fillRect(inset + 8.0f, top + 0.5f, w - 2 * inset - 16.0f, 1.0f);
}

void PresetBrowserBase::paintSearchField(juce::Graphics& g) const
{
    const auto box = search.getBounds().toFloat();
    // The field's background and magnifier are drawn by the browser at the search box's bounds;
    // the box itself sits over them.
    drawPanelBackground(g, box);
    const auto cx = box.getX() + 17.0f, cy = box.getY() + box.getHeight() * 0.5f - 1.0f;
    g.setColour(palette::warmGrey);
    g.drawEllipse(cx - 6.0f, cy - 6.0f, 12.0f, 12.0f, 1.6f);
    g.drawLine(cx + 4.3f, cy + 4.3f, cx + 8.5f, cy + 8.5f, 1.8f);
}

void PresetBrowserBase::paintChips(juce::Graphics& g) const
{
    // Recents are fetched once per paint and shared by every chip's count.
    const auto recent = recentKeys();
    const auto nameFont = themeFont(1, layout.chipNameFontHeight, layout.chipNameTracking);
    const auto countFont = themeFont(1, layout.chipCountFontHeight, 0.0f);
    for (int i = 0; i < chips.size(); ++i)
    {
        const auto box = chipBounds(i);
        const bool selected = chips[i] == category;
        // The selected chip is lit more strongly (0.14) than a hovered one (0.08).
        if (selected || i == hoveredChip)
        {
            g.setColour(tintWithAlpha(selected ? 0.14f : 0.08f));
            g.fillRoundedRectangle(box, 6.0f);
        }
        drawLine(g, chips[i],
                 {box.getX() + layout.chipNameInset, box.getY(), layout.chipNameWidth, box.getHeight()},
                 nameFont, selected ? palette::warmText : palette::warmText.withAlpha(0.92f),
                 juce::Justification::centredLeft, layout.chipNameEllipsis);
        // Each chip count runs the filter with no search text and without the kind switches, so it
        // shows the chip's full size.
        const auto count = filterPresetItems(items, chips[i], {}, favourites, recent).size();
        // The count is right-aligned within chipCountWidth, measured from the chip's left edge.
        drawLine(g, juce::String((int)count),
                 {box.getX(), box.getY(), layout.chipCountWidth, box.getHeight()}, countFont,
                 palette::warmSilver.withAlpha(0.8f), juce::Justification::centredRight, false);
    }
}

void PresetBrowserBase::paintHeaders(juce::Graphics& g, const Columns& cols) const
{
    const auto font = themeFont(2, 14.0f, 0.2f);
    const auto colour = palette::warmSilver.withAlpha(0.85f);
    const auto y = layout.headerY, height = layout.headerHeight;
    const auto header = [&](const juce::String& text, float x, float width)
    {
        drawLine(g, text, {x, y, juce::jmax(0.0f, width), height}, font, colour,
                 juce::Justification::centredLeft, false);
    };

    // The 4 px inset matches the inset of the row names, so the header lines up with them.
    header("NAME", cols.left + 4.0f, cols.name * cols.width - 4.0f);
    header("CATEGORY", cols.categoryX(), cols.category * cols.width);
    if (cols.withColour)
        header(callbacks.colourLabel, cols.colourX(), cols.colour * cols.width);
    header("SETTINGS", cols.settingsX(), cols.settings * cols.width);

    g.setColour(tintWithAlpha(0.08f));
    g.fillRect(layout.listLeft, layout.headerRuleY, listWidth(), 1.0f);
}

void PresetBrowserBase::paintRows(juce::Graphics& g, const std::vector<Item>& rows, const Columns& cols) const
{
    // i is the position in view, which is what hoveredRow and rowTop use; the row drawn is scroll
    // + i.
    for (int i = 0; i < visibleRowCount() && scroll + i < (int)rows.size(); ++i)
        paintRow(g, rows[(size_t)(scroll + i)], rowTop(i), i == hoveredRow, cols);
}

void PresetBrowserBase::paintRow(juce::Graphics& g, const Item& row, float top, bool hovered,
                                 const Columns& cols) const
{
    const auto width = listWidth(), height = layout.rowHeight;
    const juce::Rectangle<float> box{layout.listLeft, top, width, height};
    const auto key = presetKey(row);
    // The selected style replaces the hover style, so a selected row under the mouse looks the
    // same as when it isn't hovered.
    if (key == selectedKey)
    {
        const auto accent = accentColour();
        g.setColour(accent.withAlpha(0.3f));
        g.fillRoundedRectangle(box, 6.0f);
        g.setColour(accent.withAlpha(0.85f));
        g.drawRoundedRectangle(layout.listLeft + 0.5f, top + 0.5f, juce::jmax(0.0f, width - 1.0f),
                               height - 1.0f, 6.0f, 1.0f);
    }
    else if (hovered)
    {
        g.setColour(tintWithAlpha(0.09f));
        g.fillRoundedRectangle(box, 6.0f);
    }

    // Barlow has no stars: they come from the symbol face.
    const bool favourite = favourites.contains(key);
    // A filled star marks a favourite and a hollow one marks a non-favourite.
    drawLine(g, juce::String::charToString(favourite ? 0x2605 : 0x2606), starBox(top), symbolFont(19.0f),
             favourite ? palette::amber : palette::warmGrey.withAlpha(0.8f), juce::Justification::centred,
             false);

    // Hidden rows are drawn at half opacity (128 of 255).
    drawLine(g, row.name, {cols.left + 4.0f, top, juce::jmax(0.0f, cols.name * cols.width - 4.0f), height},
             themeFont(1, 19.0f, 0.02f), palette::warmText.withAlpha((juce::uint8)(row.hidden ? 128 : 255)),
             juce::Justification::centredLeft, true);
    drawLine(g, row.category, {cols.categoryX(), top, juce::jmax(0.0f, cols.category * cols.width), height},
             themeFont(1, 17.0f, 0.03f), palette::warmMist, juce::Justification::centredLeft, true);
    // The chip is drawn only when the column exists and the row has colour text.
    if (cols.withColour && row.colour.isNotEmpty())
        paintColourChip(g, row, top, cols);
    // The summary stops 8 px short of the list's right edge.
    drawLine(g, row.summary,
             {cols.settingsX(), top, juce::jmax(0.0f, cols.settings * cols.width - 8.0f), height},
             themeFont(1, 17.0f, 0.03f), palette::warmMist.withAlpha((juce::uint8)230),
             juce::Justification::centredLeft, true);
}

void PresetBrowserBase::paintColourChip(juce::Graphics& g, const Item& row, float top,
                                        const Columns& cols) const
{
    // Without a chipLook callback, every chip uses the same faint fill and text colour.
    const auto look =
        callbacks.chipLook ? callbacks.chipLook(row) : ChipLook{tintWithAlpha(0.12f), palette::warmText};
    const auto font = themeFont(2, layout.colourChipFontHeight, 0.12f);
    // The chip fits its text plus 14 px of padding, but never grows beyond the column less 4 px.
    const auto width =
        juce::jmin(cols.colour * cols.width - 4.0f, compat::stringWidth(font, row.colour) + 14.0f);
    const juce::Rectangle<float> chip{cols.colourX(), top + layout.colourChipYOffset, width,
                                      layout.colourChipHeight};
    g.setColour(look.fill);
    g.fillRoundedRectangle(chip, 4.0f);
    drawLine(g, row.colour, chip, font, look.text, juce::Justification::centred, false);
}

void PresetBrowserBase::paintEmptyOrThumb(juce::Graphics& g, const std::vector<Item>& rows) const
{
    const int count = (int)rows.size(), inView = visibleRowCount();
    if (count == 0)
    {
        // The empty message depends on the chip: these three chips get a hint about how to fill
        // them, and any other gets a generic line.
        const auto message = category == "Favourites" ? "Click a star to add favourites"
                             : category == "User"     ? "Save a preset to see it here"
                             : category == "Recent"   ? "Presets you load show up here"
                                                      : "No presets match";
        drawLine(g, message, {layout.listLeft, layout.firstRowTop, listWidth(), layout.emptyMessageHeight},
                 themeFont(1, 17.0f, 0.0f), palette::warmSilver, juce::Justification::centred, false);
        return;
    }
    // No scroll thumb is drawn when all the rows fit.
    if (count <= inView)
        return;
    const auto span = layout.rowPitch * (float)inView;
    // The thumb is to the track as the rows in view are to all rows, with a floor of 24 px: with
    // 10 in view, a pitch of 40 and 40 rows, it is 100 of 400 px.
    const auto thumb = juce::jmax(24.0f, (float)inView * span / (float)count);
    const auto top =
        layout.firstRowTop + (span - thumb) * (float)scroll / (float)juce::jmax(1, count - inView);
    g.setColour(tintWithAlpha(0.18f));
    g.fillRoundedRectangle((float)getWidth() - layout.thumbFromRight, top, 3.0f, thumb, 1.5f);
}

void PresetBrowserBase::paintFooter(juce::Graphics& g) const
{
    const auto w = (float)getWidth(), h = (float)getHeight();
    const auto left = layout.footerLeft;
    g.setColour(palette::cream.withAlpha((juce::uint8)20));
    g.fillRect(left, h - layout.footerRuleFromBottom, w - 2 * left, 1.0f);

    // A fixed width, when set, keeps the footer text from depending on where the keys sit.
    const auto width = layout.footerFixedWidth > 0 ? layout.footerFixedWidth : w - layout.footerWidthMargin;
    const auto font = themeFont(1, 16.0f, 0.03f);
    const auto* selected = selectedItem();
    // A selected row with a description or tags shows them on two lines; a row with tags but no
    // description shows its name on the first line.
    if (selected != nullptr && (selected->description.isNotEmpty() || !selected->tags.isEmpty()))
    {
        const auto lineHeight = layout.footerLineHeight;
        drawLine(g, selected->description.isNotEmpty() ? selected->description : selected->name,
                 {left, h - layout.firstLineFromBottom, width, lineHeight}, font,
                 palette::warmText.withAlpha((juce::uint8)0xd9), juce::Justification::bottomLeft, true);
        // Doubles the space before each " #" so the tags stand further apart.
        drawLine(g, tagLine(*selected).replace(" #", "  #"),
                 {left, h - layout.secondLineFromBottom, width, lineHeight}, themeFont(1, 14.0f, 0.04f),
                 palette::warmSilver, juce::Justification::topLeft, true);
        return;
    }
    // The status counts all fetched rows, not the filtered ones: 120 rows with 100 factory give
    // "100 factory · 20" followed by statusEnding.
    int factory = 0;
    for (const auto& row : items)
        factory += row.kind == 0 ? 1 : 0;
    const auto status = juce::String(factory) + juce::String::fromUTF8(" factory · ") +
                        juce::String((int)items.size() - factory) +
                        juce::String::fromUTF8(layout.statusEnding);
    drawLine(g, status, {left, h - layout.footerBoxFromBottom, width, layout.footerBoxHeight}, font,
             palette::warmSilver, juce::Justification::centredLeft, false);
}
} // namespace orbel
