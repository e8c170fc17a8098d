/*
 * Paints an about panel and lays out its three keys. The left column shows a monogram, wordmark
 * and tagline, and the right column shows label and value rows with the keys beneath them and a
 * footer. refresh rebuilds the rows from info, the update status and the check state, then lays
 * out and repaints; resized places the keys under the rows, so the rows must exist before layout.
 * startCheck hands info.checkForUpdates a callback that ends the check and shows its message.
 */
#include "uikit/AboutCard.h"

#include "services/DesktopLauncher.h"
#include "uikit/AccentColour.h"
#include "uikit/GlassPainters.h"
#include "uikit/Juce7Compat.h"
#include "uikit/Palette.h"
#include "uikit/ThemeFont.h"

#include <cmath>

namespace orbel
{
namespace
{
constexpr int leftColumnWidth = 340;
constexpr int rightColumnX = 380;
constexpr int rightMargin = 36;
constexpr float labelShare = 0.34f;
constexpr int rowHeight = 36;
constexpr int minRowsTop = 52;
constexpr int contentBelowRows = 218; // keys, gaps and footer under the rows
constexpr int keysBelowRows = 28;
constexpr int keyHeight = 36;
constexpr int keyGap = 10;
constexpr int keyPadding = 40;
constexpr int footerFromBottom = 84;
constexpr int footerLineHeight = 18;
constexpr float cardCorner = 16.0f;
constexpr float keyCorner = 6.0f;

const char* const credits =
    "Signal processing, modelling, panel and interface by Orbel DSP. \xc2\xa9 2026 Orbel DSP.";
const char* const trademarks = "All other trademarks are the property of their owners.";

juce::String websiteLabel()
{
    return juce::URL(makerWebsite).getDomain().toUpperCase();
}

juce::Font keyFont()
{
    return themeFont(2, 14.0f, 0.08f);
}

juce::String versionText(const AboutInfo& info)
{
    auto text = info.version;
    if (info.build > 0)
        text << " (build " << info.build << ")";
    // Version "1.0.1" with build 42 gives "1.0.1 (build 42)", then a separator and "64-bit"; a
    // build of 0 or less leaves out the build part.
    return text + juce::String::fromUTF8(" \xc2\xb7 ") + "64-bit";
}

void launch(const juce::String& address)
{
    desktop::openWebAddress(address);
}
} // namespace

// The website key's text is the maker site's domain in capitals; its tooltip lowercases that text
// again.
AboutCard::AboutCard(AboutInfo infoToShow) : info(std::move(infoToShow)), websiteKey(websiteLabel())
{
    checkKey.accent = &info.accent;
    checkKey.onClick = [this] { startCheck(); };
    manualKey.onClick = [this] { openManual(); };
    websiteKey.onClick = [this] { launch(info.websiteUrl); };

    checkKey.setTooltip("Look for a newer version now");
    manualKey.setTooltip("Open the user manual");
    websiteKey.setTooltip("Open " + websiteKey.getButtonText().toLowerCase() + " in the browser");

    for (auto* key : {&checkKey, &manualKey, &websiteKey})
        addAndMakeVisible(key);

    // refresh runs last, once the keys have their texts, because resized measures those texts.
    refresh();
}

void AboutCard::refresh()
{
    // The status is asked for again on each refresh; with no provider the default AboutUpdate is
    // used. A check in progress shows "Checking..." whatever the state, and a state outside 1 to 3
    // falls back to the last message or "Not checked".
    update = info.updateStatus ? info.updateStatus() : AboutUpdate{};

    rows.clear();
    rows.push_back({"Version", versionText(info), false});

    if (checking)
        rows.push_back({"Updates", "Checking...", false});
    else if (update.state == 2)
        rows.push_back({"Updates", "Version " + update.latest + " available", true});
    else if (update.state == 1)
        rows.push_back({"Updates", "Up to date", false});
    else if (update.state == 3)
        rows.push_back({"Updates", "Could not check", false});
    else
        rows.push_back({"Updates", statusMessage.isNotEmpty() ? statusMessage : "Not checked", false});

    // While a check runs, the check key is disabled; startCheck also refuses a second check.
    checkKey.setEnabled(!checking);
    resized();
    repaint();
}

void AboutCard::startCheck()
{
    if (!info.checkForUpdates || checking)
        return;

    checking = true;
    // The previous message is cleared so that it cannot reappear once "Checking..." is replaced.
    statusMessage.clear();
    refresh();

    // The callback may arrive after the card is destroyed; the SafePointer is then null and the
    // callback does nothing.
    info.checkForUpdates(
        [card = juce::Component::SafePointer<AboutCard>(this)](const juce::String& message)
        {
            if (card == nullptr)
                return;
            card->checking = false;
            card->statusMessage = message;
            card->refresh();
        });
}

void AboutCard::openManual()
{
    // A manual callback takes precedence over the manual URL; with neither, nothing happens.
    if (info.openManual)
        info.openManual();
    else if (info.manualUrl.isNotEmpty())
        launch(info.manualUrl);
}

int AboutCard::rowsTop() const
{
    const int n = static_cast<int>(rows.size());
    // Centres the rows and the 218 pixels beneath them vertically, never above 52. With a height
    // of 400 and 2 rows, (400 - 72 - 218) / 2 = 55 gives a top of 107; with a height of 200 the
    // sum drops below 52, so the top is 52.
    return std::max(minRowsTop, minRowsTop + (getHeight() - rowHeight * n - contentBelowRows) / 2);
}

int AboutCard::rightColumnWidth() const
{
    // A card of width 900 gives 484; narrower cards clamp to 0 rather than going negative.
    return std::max(0, getWidth() - rightColumnX - rightMargin);
}

void AboutCard::resized()
{
    // The keys sit 28 pixels under the last row; a rows top of 107 with 2 rows puts them at 207.
    const int top = rowsTop() + rowHeight * static_cast<int>(rows.size()) + keysBelowRows;
    int x = rightColumnX;
    for (auto* key : {&checkKey, &manualKey, &websiteKey})
    {
        // A hidden key takes no room, so the next visible key moves left into its place.
        if (!key->isVisible())
            continue;
        // Each key is as wide as its text, rounded up, plus 40 pixels of padding.
        const int width =
            static_cast<int>(std::ceil(compat::stringWidth(keyFont(), key->getButtonText()))) + keyPadding;
        key->setBounds(x, top, width, keyHeight);
        x += width + keyGap;
    }
}

void AboutCard::paint(juce::Graphics& g)
{
    paintLeftColumn(g);
    paintRows(g);
    paintFooter(g);
}

void AboutCard::paintLeftColumn(juce::Graphics& g)
{
    const float h = static_cast<float>(getHeight());
    const juce::Rectangle<float> column(0.0f, 0.0f, (float)leftColumnWidth, h);
    {
        // The clip to the rounded card keeps the column's square corners from showing; the saved
        // state restores the clip for the text drawn afterwards.
        juce::Graphics::ScopedSaveState saved(g);
        juce::Path card;
        card.addRoundedRectangle(getLocalBounds().toFloat(), cardCorner);
        g.reduceClipRegion(card);

        // A diagonal warm gradient, then a cream sheen fading out over the top half, then a
        // 1-pixel divider at the column's right edge.
        g.setGradientFill(juce::ColourGradient(palette::warmWidget.withAlpha((juce::uint8)235), 0.0f, 0.0f,
                                               palette::warmMenu.withAlpha((juce::uint8)140),
                                               (float)leftColumnWidth, h, false));
        g.fillRect(column);
        g.setGradientFill(juce::ColourGradient(palette::cream.withAlpha((juce::uint8)15), 0.0f, 0.0f,
                                               palette::cream.withAlpha((juce::uint8)0), 0.0f, h / 2.0f,
                                               false));
        g.fillRect(column);
        g.setColour(palette::cream.withAlpha((juce::uint8)26));
        g.fillRect(juce::Rectangle<float>((float)leftColumnWidth - 1.0f, 0.0f, 1.0f, h));
    }

    // At a height of 400 the centre is 200, so a monogram fills 85 to 213 and pushes the wordmark
    // to 239; without one, the wordmark sits at 162.
    const float centre = static_cast<float>(std::max(getHeight(), 0) / 2);
    float y = centre - 38.0f;
    if (info.monogram != nullptr)
    {
        info.monogram->drawWithin(g, {36.0f, centre - 115.0f, 268.0f, 128.0f},
                                  juce::RectanglePlacement::centred, 1.0f);
        y = centre + 39.0f;
    }

    const juce::Rectangle<float> markArea(36.0f, y, 268.0f, 40.0f);
    if (info.wordmark != nullptr)
    {
        info.wordmark->drawWithin(g, markArea, juce::RectanglePlacement::centred, 1.0f);
    }
    else
    {
        g.setFont(themeFont(3, 40.0f, 0.06f));
        g.setColour(palette::warmText);
        g.drawText(info.productName, markArea, juce::Justification::centred, false);
    }

    g.setFont(themeFont(1, 15.0f, 0.16f));
    g.setColour(palette::warmSilver);
    // The tagline sits 56 pixels below the top of the wordmark area.
    g.drawText(info.tagline, juce::Rectangle<float>(12.0f, y + 56.0f, 316.0f, 20.0f),
               juce::Justification::centred, false);
}

void AboutCard::paintRows(juce::Graphics& g)
{
    // The label takes 34 % of the column; for a width of 484 the label is about 164.6 wide, and
    // the value box starts at 545 and is 319 wide.
    const float u = static_cast<float>(rightColumnWidth());
    const float labelWidth = labelShare * u;
    float y = static_cast<float>(rowsTop());
    for (const auto& row : rows)
    {
        g.setFont(themeFont(1, 15.0f, 0.04f));
        g.setColour(palette::warmGrey);
        g.drawText(row.label,
                   juce::Rectangle<float>((float)rightColumnX, y, std::max(labelWidth, 0.0f), 36.0f),
                   juce::Justification::centredLeft, false);

        g.setFont(themeFont(1, 16.0f, 0.03f));
        g.setColour(row.highlighted ? palette::sand : palette::warmText);
        const juce::Rectangle<int> valueBox(juce::roundToInt((float)rightColumnX + labelWidth),
                                            juce::roundToInt(y),
                                            juce::roundToInt(std::max(u - labelWidth, 0.0f)), rowHeight);
        // One line only; the value may be squeezed to 90 % of its width before it is cut.
        g.drawFittedText(row.value, valueBox, juce::Justification::centredLeft, 1, 0.9f);

        g.setColour(palette::cream.withAlpha((juce::uint8)23));
        // Draws a faint separator along the bottom pixel of each row.
        g.fillRect(juce::Rectangle<float>((float)rightColumnX, y + 35.0f, u, 1.0f));
        y += (float)rowHeight;
    }
}

void AboutCard::paintFooter(juce::Graphics& g)
{
    const float u = static_cast<float>(rightColumnWidth());
    const float a = static_cast<float>(getHeight() - footerFromBottom);

    g.setColour(palette::cream.withAlpha((juce::uint8)26));
    g.fillRect(juce::Rectangle<float>((float)rightColumnX, a - 12.0f, u, 1.0f));

    float logoWidth = 0.0f;
    if (info.makerLogo != nullptr)
    {
        const auto bounds = info.makerLogo->getDrawableBounds();
        // The logo is scaled to 22 pixels high with its aspect kept, so bounds of 100 x 50 give a
        // width of 44; zero-height bounds give a width of 0.
        logoWidth = bounds.getHeight() > 0.0f ? bounds.getWidth() * 22.0f / bounds.getHeight() : 0.0f;
        info.makerLogo->drawWithin(g, {u + (float)rightColumnX - logoWidth, a + 16.0f, logoWidth, 22.0f},
                                   juce::RectanglePlacement::centred, 0.85f);
    }

    const juce::String lines[] = {juce::String::fromUTF8(credits), info.legal, trademarks};
    g.setFont(themeFont(1, 13.0f, 0.03f));
    for (int i = 0; i < 3; ++i)
    {
        g.setColour(i == 0 ? palette::warmSilver : palette::warmGrey);
        // The text stops 20 pixels short of the logo, and the true argument puts an ellipsis on
        // text that is too long.
        g.drawText(lines[i],
                   juce::Rectangle<float>((float)rightColumnX, a + (float)(footerLineHeight * i),
                                          u - logoWidth - 20.0f, (float)footerLineHeight),
                   juce::Justification::centredLeft, true);
    }
}

void AboutCard::Key::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const juce::Rectangle<float> area(1.0f, 1.0f, std::max(w - 2.0f, 0.0f), std::max(h - 2.0f, 0.0f));

    // A key with no accent is drawn as glass; in the constructor only the check key is given an
    // accent.
    if (accent == nullptr)
    {
        drawGlassButton(g, area, getButtonText(), highlighted, down, isEnabled(), false, false, 14.0f);
        return;
    }

    // A disabled key dims its fill, rim and text to 40 %.
    const float k = isEnabled() ? 1.0f : 0.4f;
    g.setColour(
        accent->brighter(highlighted ? 0.12f : 0.0f).darker(down ? 0.15f : 0.0f).withMultipliedAlpha(k));
    g.fillRoundedRectangle(area, keyCorner);

    g.setColour(palette::cream.withAlpha(0.18f * k));
    g.drawRoundedRectangle({1.5f, 1.5f, std::max(w - 3.0f, 0.0f), std::max(h - 3.0f, 0.0f)}, keyCorner, 1.0f);

    g.setColour(contrastTextColourOn(*accent).withMultipliedAlpha(k));
    g.setFont(keyFont());
    // Pressed text drops 1 pixel.
    g.drawText(getButtonText(), area.translated(0.0f, down ? 1.0f : 0.0f), juce::Justification::centred,
               false);
}
} // namespace orbel
