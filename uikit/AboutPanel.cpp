/*
 * Lays out and paints the single-column about panel from a Product. The constructor wires the
 * three glass buttons to the product's callbacks and fixes the size at 540 by 520. resized centres
 * the 474-wide button row, and paint draws the monogram tile first and then every text at fixed
 * heights. startCheck puts a checking message in the status and later replaces it with the
 * product's answer. drawSplitText colours one character while keeping the spacing of the whole
 * word.
 */
#include "uikit/AboutPanel.h"

#include "uikit/Juce7Compat.h"
#include "uikit/Palette.h"
#include "uikit/ThemeFont.h"

namespace orbel
{
namespace
{
// The three buttons and their two 12-pixel gaps add up to this width: 120 + 12 + 140 + 12 + 190 =
// 474.
constexpr int buttonsWidth = 474;
constexpr int buttonsTop = 384;
constexpr int buttonHeight = 34;
constexpr float tileSize = 96.0f;
constexpr float tileTop = 34.0f;
constexpr float tileCorner = 20.0f;

void drawCentred(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box,
                 const juce::Font& font, juce::Colour colour)
{
    g.setFont(font);
    g.setColour(colour);
    g.drawText(text, box, juce::Justification::centred, false);
}
} // namespace

AboutPanel::AboutPanel(Product productToShow) : product(std::move(productToShow))
{
    // The buttons are always shown, so a product with an empty action gets a button that does
    // nothing when clicked.
    firstButton.onClick = [this]
    {
        if (product.firstAction)
            product.firstAction();
    };
    secondButton.onClick = [this]
    {
        if (product.secondAction)
            product.secondAction();
    };
    checkButton.onClick = [this] { startCheck(); };

    firstButton.setTooltip("Open the user manual");
    secondButton.setTooltip("Open the maker's web site in the browser");
    checkButton.setTooltip("Look for a newer version now");
    checkButton.accent = true;

    for (auto* button : {&firstButton, &secondButton, &checkButton})
        addAndMakeVisible(button);

    setSize(540, 520);
}

void AboutPanel::startCheck()
{
    // With no check callback, a click leaves the status as it was and paints nothing.
    if (!product.checkForUpdates)
        return;

    status = "Checking for updates...";
    repaint();
    // The SafePointer turns a result that arrives after the panel is deleted into a no-op instead
    // of a write to a dead component.
    product.checkForUpdates(
        [panel = juce::Component::SafePointer<AboutPanel>(this)](const juce::String& message)
        {
            if (panel == nullptr)
                return;
            panel->status = message;
            panel->repaint();
        });
}

void AboutPanel::resized()
{
    // At the default width of 540 the row starts at x = (540 - 474) / 2 = 33, and the check button
    // ends at 33 + 474 = 507.
    const int x0 = (getWidth() - buttonsWidth) / 2;
    firstButton.setBounds(x0, buttonsTop, 120, buttonHeight);
    secondButton.setBounds(x0 + 132, buttonsTop, 140, buttonHeight);
    checkButton.setBounds(x0 + 284, buttonsTop, 190, buttonHeight);
}

void AboutPanel::paint(juce::Graphics& g)
{
    const float width = static_cast<float>(getWidth());
    const float centreX = width / 2.0f;
    paintTile(g, centreX);
    paintTexts(g, width, centreX);
}

void AboutPanel::paintTile(juce::Graphics& g, float centreX)
{
    const juce::Rectangle<float> box(centreX - tileSize / 2.0f, tileTop, tileSize, tileSize);
    juce::Path tile;
    tile.addRoundedRectangle(box, tileCorner);
    // The shadow is drawn before either branch, so a monogram picture also gets it.
    juce::DropShadow(juce::Colours::black.withAlpha((juce::uint8)102), 14, {0, 4}).drawForPath(g, tile);

    // A monogram picture replaces the gradient fill, the outline and the monogram text.
    if (product.monogram != nullptr)
    {
        product.monogram->drawWithin(g, box, juce::RectanglePlacement::centred, 1.0f);
        return;
    }

    g.setGradientFill(juce::ColourGradient(palette::warmWidget, centreX, tileTop, palette::warmMenu, centreX,
                                           box.getBottom(), false));
    g.fillPath(tile);
    g.setColour(palette::cream.withAlpha((juce::uint8)36));
    g.strokePath(tile, juce::PathStrokeType(1.0f));
    drawSplitText(g, product.monogramText, product.monogramAccentIndex, themeFont(2, 58.0f, 0.0f), centreX,
                  box, palette::warmText, product.accent);
}

void AboutPanel::paintTexts(juce::Graphics& g, float width, float centreX)
{
    // A word mark picture replaces the drawn name and sits in a slightly lower, shorter box.
    if (product.wordmark != nullptr)
        product.wordmark->drawWithin(g, {0.0f, 148.0f, width, 48.0f}, juce::RectanglePlacement::centred,
                                     1.0f);
    else
        drawSplitText(g, product.name, product.nameAccentIndex, themeFont(2, 54.0f, 0.06f), centreX,
                      {0.0f, 142.0f, width, 60.0f}, palette::warmText, product.accent);

    drawCentred(g, product.tagline, {0.0f, 204.0f, width, 22.0f}, themeFont(1, 15.0f, 0.28f),
                palette::warmSilver);
    const auto versionFont = themeFont(1, 14.0f, 0.04f);
    drawCentred(g, product.versionLine, {0.0f, 230.0f, width, 20.0f}, versionFont, palette::warmGrey);
    if (product.extraLine.isNotEmpty())
        drawCentred(g, product.extraLine, {0.0f, 249.0f, width, 20.0f}, versionFont, palette::warmSilver);

    g.setColour(palette::cream.withAlpha((juce::uint8)31));
    g.fillRect(juce::Rectangle<float>(60.0f, 274.0f, width - 120.0f, 1.0f));

    const auto lineFont = themeFont(1, 16.0f, 0.03f);
    // Lines stack 26 pixels apart from y = 290, so the fourth starts at 368, just above the
    // buttons at 384. The last line is drawn in silver and the others in nearly opaque warm text.
    for (int i = 0; i < product.lines.size(); ++i)
    {
        const bool last = i == product.lines.size() - 1;
        drawCentred(g, product.lines[i], {0.0f, 290.0f + 26.0f * (float)i, width, 22.0f}, lineFont,
                    last ? palette::warmSilver : palette::warmText.withAlpha((juce::uint8)230));
    }

    // The status sits at y = 424, just below the buttons, which end at 384 + 34 = 418.
    if (status.isNotEmpty())
        drawCentred(g, status, {0.0f, 424.0f, width, 18.0f}, themeFont(1, 13.0f, 0.03f), palette::warmSilver);

    const auto footerFont = themeFont(1, 12.5f, 0.03f);
    // Footer lines start at y = 456 and are 18 pixels apart.
    for (int i = 0; i < product.footer.size(); ++i)
        drawCentred(g, product.footer[i], {0.0f, 456.0f + 18.0f * (float)i, width, 18.0f}, footerFont,
                    palette::warmGrey);
}

void drawSplitText(juce::Graphics& g, const juce::String& text, int accentIndex, const juce::Font& font,
                   float centreX, juce::Rectangle<float> box, juce::Colour normal, juce::Colour accent)
{
    // The width of the whole string sets the start, so the text is centred as one word and not as
    // separate glyphs.
    const float x0 = centreX - compat::stringWidth(font, text) / 2.0f;
    g.setFont(font);

    float left = x0;
    for (int i = 0; i < text.length(); ++i)
    {
        // Each character's right edge is the width of the prefix that ends with it. For example,
        // the third character spans from the width of the first two to the width of the first
        // three, so kerning between them is kept.
        const float right = x0 + compat::stringWidth(font, text.substring(0, i + 1));
        // An accentIndex outside the text, such as the default -1, matches no character, and
        // everything is drawn in the normal colour.
        g.setColour(i == accentIndex ? accent : normal);
        g.drawText(text.substring(i, i + 1),
                   juce::Rectangle<float>(left, box.getY(), right - left + 4.0f, box.getHeight()),
                   juce::Justification::centredLeft, false);
        left = right;
    }
}
} // namespace orbel
