/*
 * Shows a fixed three-column grid of preset tiles, keeps one tile selected, and hands the chosen
 * tile's presetKey to the caller. Hover, mouse-down and the arrow keys move the selection. A click
 * released on the pressed tile, Return or START runs choose(), which reports the pick and then
 * always asks to close. tileBounds is the one source of tile geometry, used by both hit testing
 * and painting. The start-up switch is read and written only through the getShowAtStartup and
 * setShowAtStartup callbacks.
 */
#include "editor/QuickStartPanel.h"

#include "uikit/Juce7Compat.h"
#include "uikit/Palette.h"
#include "uikit/ThemeFont.h"

namespace marqen::ui
{
namespace
{
// Tile geometry: tile 4 sits in column 1, row 1, at x = 1 * (380 + 14) + 30 = 424 and y = 1 * (132
// + 14) + 72 = 218.
constexpr int columns = 3;
constexpr int tileWidth = 380;
constexpr int tileHeight = 132;
constexpr int tileGap = 14;
constexpr int gridLeft = 30;
constexpr int gridTop = 72;

const juce::String productName = juce::String::fromUTF8("S\xc3\x98LK");

float textWidth(const juce::Font& font, const juce::String& text)
{
    return orbel::compat::stringWidth(font, text);
}

// One line, left aligned and vertically centred in a box as wide as the text (plus a little air).
void drawLineAt(juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour,
                float x, float y, float height)
{
    g.setFont(font);
    g.setColour(colour);
    // The box is 4 px wider than the measured text so rounding cannot make drawText cut the line,
    // and ellipses are off.
    g.drawText(text, juce::Rectangle<float>(x, y, textWidth(font, text) + 4.0f, height),
               juce::Justification::centredLeft, false);
}

// A key with Shift, Ctrl or Alt makes keyPressed return false, so the key passes on to other
// handlers.
bool hasNoModifiers(const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    return !mods.isShiftDown() && !mods.isCtrlDown() && !mods.isAltDown();
}
} // namespace

QuickStartPanel::QuickStartPanel(std::vector<Tile> tilesToShow, int initialIndex, Callbacks callbacksToUse,
                                 std::unique_ptr<juce::Drawable> logoToShow)
    : tiles(std::move(tilesToShow)),
      selected(juce::jlimit(0, juce::jmax(0, (int)tiles.size() - 1), initialIndex)),
      callbacks(std::move(callbacksToUse)), logo(std::move(logoToShow))
{
    startButton.accent = true;

    showAtStartupToggle.setLookAndFeel(&check);
    showAtStartupToggle.setColour(juce::ToggleButton::textColourId, orbel::palette::warmText);
    // Without a getter the switch starts ticked.
    const bool showAtStartup = callbacks.getShowAtStartup ? callbacks.getShowAtStartup() : true;
    showAtStartupToggle.setToggleState(showAtStartup, juce::dontSendNotification);
    // The panel keeps the keys (arrows, Return, Escape) after a click on the switch.
    showAtStartupToggle.setWantsKeyboardFocus(false);

    browseAllButton.onClick = [this]
    {
        if (callbacks.browseAll)
            callbacks.browseAll();
    };
    startButton.onClick = [this] { choose(); };
    showAtStartupToggle.onClick = [this]
    {
        if (callbacks.setShowAtStartup)
            callbacks.setShowAtStartup(showAtStartupToggle.getToggleState());
    };

    addAndMakeVisible(browseAllButton);
    addAndMakeVisible(startButton);
    addAndMakeVisible(showAtStartupToggle);

    setWantsKeyboardFocus(true);
    setSize(panelWidth, panelHeight);
}

QuickStartPanel::~QuickStartPanel()
{
    // Members are destroyed in reverse order, so check goes before the toggle. The toggle must not
    // still point at it.
    showAtStartupToggle.setLookAndFeel(nullptr);
}

void QuickStartPanel::choose()
{
    // close runs even when there is no pick callback or no valid tile.
    if (selected >= 0 && selected < (int)tiles.size() && callbacks.pick)
        callbacks.pick(tiles[(size_t)selected].presetKey);
    if (callbacks.close)
        callbacks.close();
}

juce::Rectangle<int> QuickStartPanel::tileBounds(int index)
{
    return {(index % columns) * (tileWidth + tileGap) + gridLeft,
            (index / columns) * (tileHeight + tileGap) + gridTop, tileWidth, tileHeight};
}

int QuickStartPanel::tileAt(juce::Point<int> point) const
{
    for (int i = 0; i < (int)tiles.size(); ++i)
        if (tileBounds(i).contains(point))
            return i;
    return -1;
}

void QuickStartPanel::select(int index)
{
    selected = index;
    repaint();
}

void QuickStartPanel::resized()
{
    // Fixed positions in the 1230 x 403 panel, level with the footer line.
    showAtStartupToggle.setBounds(26, 363, 220, 26);
    startButton.setBounds(1090, 358, 110, 36);
    browseAllButton.setBounds(startButton.getX() - 164, 358, 152, 36);
}

void QuickStartPanel::mouseMove(const juce::MouseEvent& event)
{
    const int hovered = tileAt(event.getPosition());
    // Moving off every tile keeps the last selection instead of clearing it.
    if (hovered >= 0 && hovered != selected)
        select(hovered);
}

void QuickStartPanel::mouseDown(const juce::MouseEvent& event)
{
    // Remembered so that mouseUp chooses only when the release lands on the same tile; dragging
    // onto another tile chooses nothing.
    pressed = tileAt(event.getPosition());
    if (pressed >= 0)
        select(pressed);
}

void QuickStartPanel::mouseUp(const juce::MouseEvent& event)
{
    const bool onPressedTile = pressed >= 0 && tileAt(event.getPosition()) == pressed;
    pressed = -1;
    // A right-button click selects the tile but does not choose it.
    if (onPressedTile && !event.mods.isRightButtonDown())
        choose();
}

bool QuickStartPanel::keyPressed(const juce::KeyPress& key)
{
    const int n = (int)tiles.size();
    // With no tiles, keys are passed on, so the modulo below never divides by zero.
    if (n == 0 || !hasNoModifiers(key))
        return false;

    const int code = key.getKeyCode();
    if (code == juce::KeyPress::returnKey)
    {
        choose();
        return true;
    }

    int next = -1;
    // Left and right wrap around: with 6 tiles, Left from tile 0 gives 5.
    if (code == juce::KeyPress::leftKey)
        next = (selected + n - 1) % n;
    else if (code == juce::KeyPress::rightKey)
        next = (selected + 1) % n;
    else if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
        next = (selected + columns) % n;
    else
        return false;

    select(next);
    return true;
}

void QuickStartPanel::paint(juce::Graphics& g)
{
    paintHeader(g);
    for (int i = 0; i < (int)tiles.size(); ++i)
        paintTile(g, i);
    paintFooter(g);
}

void QuickStartPanel::paintHeader(juce::Graphics& g) const
{
    const auto glow = orbel::palette::productOrange;
    // A vertical glow from alpha 0x29 at the top to nothing at y = 60, with its x at half the
    // panel width.
    g.setGradientFill(juce::ColourGradient(glow.withAlpha((juce::uint8)0x29), 615.0f, 0.0f,
                                           glow.withAlpha((juce::uint8)0), 615.0f, 60.0f, false));
    g.fillRect(0, 0, panelWidth, 60);

    // Without a logo drawable, the product name is drawn as text in its place.
    if (logo != nullptr)
        logo->drawWithin(g, {30.0f, 14.0f, 110.0f, 44.0f}, juce::RectanglePlacement::xLeft, 1.0f);
    else
        drawLineAt(g, productName, orbel::themeFont(2, 34.0f, 0.04f), orbel::palette::shell, 30.0f, 18.0f,
                   40.0f);

    drawLineAt(g, "QUICK START", orbel::themeFont(1, 22.0f, 0.18f), orbel::palette::warmText, 160.0f, 21.0f,
               30.0f);
    drawLineAt(g, "Pick a starting point. Every tile is a factory preset you can tweak and save.",
               orbel::themeFont(5, 17.0f, 0.0f), orbel::palette::warmMist, 390.0f, 24.0f, 24.0f);
}

void QuickStartPanel::paintTile(juce::Graphics& g, int index) const
{
    const auto& tile = tiles[(size_t)index];
    const bool isSelected = index == selected;
    const auto area = tileBounds(index).toFloat();
    const float x = area.getX(), y = area.getY();

    g.setColour(isSelected ? orbel::palette::quickStartTileHot : orbel::palette::quickStartTile);
    g.fillRoundedRectangle(area, 6.0f);

    // Half a pixel in and one pixel smaller than the tile, so the stroke stays inside the tile's
    // area.
    const auto outline = juce::Rectangle<float>(x + 0.5f, y + 0.5f, 379.0f, 131.0f);
    if (isSelected)
    {
        g.setColour(orbel::palette::productOrange);
        g.drawRoundedRectangle(outline, 6.0f, 1.5f);
    }
    else
    {
        g.setColour(orbel::palette::cream.withAlpha((juce::uint8)0x1f));
        g.drawRoundedRectangle(outline, 6.0f, 1.0f);
    }

    drawLineAt(g, tile.name, orbel::themeFont(1, 24.0f, 0.1f), orbel::palette::warmText, x + 28.0f, y + 14.0f,
               32.0f);

    g.setFont(orbel::themeFont(5, 17.0f, 0.0f));
    g.setColour(orbel::palette::warmText.withAlpha((juce::uint8)0xd9));
    // At most two lines, squeezed down to 90 % width before the text is cut.
    g.drawFittedText(tile.description,
                     juce::Rectangle<float>(x + 28.0f, y + 50.0f, 336.0f, 46.0f).toNearestInt(),
                     juce::Justification::topLeft, 2, 0.9f);

    g.setFont(orbel::themeFont(5, 15.0f, 0.02f));
    g.setColour(isSelected ? orbel::palette::peach : orbel::palette::warmGrey);
    g.drawFittedText(tile.tagsText,
                     juce::Rectangle<float>(x + 28.0f, y + 102.0f, 336.0f, 20.0f).toNearestInt(),
                     juce::Justification::centredLeft, 1, 0.9f);
}

void QuickStartPanel::paintFooter(juce::Graphics& g) const
{
    const auto text = "Click the " + productName + " logo to open this again";
    const auto font = orbel::themeFont(5, 15.0f, 0.02f);
    // The line is centred horizontally on x = 525.
    drawLineAt(g, text, font, orbel::palette::warmGrey, 525.0f - textWidth(font, text) / 2.0f, 364.0f, 24.0f);
}

void QuickStartPanel::Check::drawTickBox(juce::Graphics& g, juce::Component&, float x, float y, float w,
                                         float h, bool ticked, bool, bool highlighted, bool)
{
    // A 1 px inset; jmax keeps the box from getting a negative size when the component is tiny.
    const juce::Rectangle<float> box(x + 1.0f, y + 1.0f, juce::jmax(w - 2.0f, 0.0f),
                                     juce::jmax(h - 2.0f, 0.0f));
    constexpr float corner = 3.0f;

    if (ticked)
    {
        g.setColour(orbel::palette::productOrange);
        g.fillRoundedRectangle(box, corner);

        juce::Path tick;
        // The tick is placed by proportions of the box. In a 20 x 20 box, relative to its corner,
        // it runs from (4.8, 10) to (8.6, 14.6) to (16, 5.4).
        tick.startNewSubPath(box.getX() + 0.24f * box.getWidth(), box.getY() + 0.5f * box.getHeight());
        tick.lineTo(box.getX() + 0.43f * box.getWidth(), box.getBottom() - 0.27f * box.getHeight());
        tick.lineTo(box.getRight() - 0.2f * box.getWidth(), box.getY() + 0.27f * box.getHeight());
        g.setColour(juce::Colours::white);
        g.strokePath(tick,
                     juce::PathStrokeType(2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        return;
    }

    const float fillAlpha = highlighted ? 0.18f : 0.1f;
    // The fill alpha is 46 of 255 when highlighted and 26 otherwise.
    g.setColour(orbel::palette::cream.withAlpha((juce::uint8)juce::roundToInt(fillAlpha * 255.0f)));
    g.fillRoundedRectangle(box, corner);
    g.setColour(orbel::palette::cream.withAlpha((juce::uint8)0x59));
    g.drawRoundedRectangle(box, corner, 1.0f);
}
} // namespace marqen::ui
