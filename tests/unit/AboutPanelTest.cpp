// The single-column about panel: its buttons and update-check status, the accent letter of split text,
// and a render to look at.
#include "uikit/AboutPanel.h"
#include "uikit/Palette.h"
#include "uikit/ThemeFont.h"

#include "support/ButtonClick.h"
#include "support/PixelChecks.h"
#include "support/RenderFiles.h"

#include <gtest/gtest.h>

namespace orbel
{
namespace
{
// Pure green is used as the accent here, so columnsWith can tell accent ink apart from the white
// letters.
const juce::Colour accentGreen{0xff00ff00};

// nameAccentIndex 1 and monogramAccentIndex 0 choose which character of the name and of the
// monogram takes the accent. The actions and checkForUpdates are left empty so each test adds only
// what it needs.
Product sampleProduct()
{
    Product product;
    product.name = "SOLK";
    product.monogramText = "S";
    product.nameAccentIndex = 1;
    product.monogramAccentIndex = 0;
    product.accent = palette::productOrange;
    product.tagline = "WARM CHARACTER COMPRESSOR";
    product.versionLine = juce::String::fromUTF8("Version 1.0.1 (build 32) \xc2\xb7 64-bit");
    product.extraLine = "VST3 and CLAP";
    product.lines = {"Program-dependent release", "Harmonic colour with oversampling",
                     "Sidechain filter and mid/side"};
    product.footer = {"Orbel DSP", "All other trademarks are the property of their owners."};
    return product;
}

// Columns of the image that hold any pixel close to the given colour.
juce::Range<int> columnsWith(const juce::Image& image, juce::Colour colour)
{
    // Scans column by column. The break leaves a column at its first matching pixel, first is set
    // once, and last follows every matching column. Matches in columns 10 and 12 only give
    // Range(10, 13). No match gives an empty range. A match needs alpha above 200 and each channel
    // within 23 of the colour.
    int first = -1, last = -1;
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
        {
            const auto pixel = image.getPixelAt(x, y);
            if (pixel.getAlpha() > 200 && std::abs(pixel.getRed() - colour.getRed()) < 24 &&
                std::abs(pixel.getGreen() - colour.getGreen()) < 24 &&
                std::abs(pixel.getBlue() - colour.getBlue()) < 24)
            {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
        }
    return first < 0 ? juce::Range<int>() : juce::Range<int>(first, last + 1);
}
} // namespace

TEST(AboutPanel, ButtonsRunTheirActionsAndChecksReportTheLastResult)
{
    int first = 0, second = 0;
    std::vector<std::function<void(const juce::String&)>> answers;
    auto product = sampleProduct();
    product.firstAction = [&first] { ++first; };
    product.secondAction = [&second] { ++second; };
    // The result callbacks are stored, not called, so the test decides when each check answers and
    // in which order.
    product.checkForUpdates = [&answers](std::function<void(const juce::String&)> result)
    { answers.push_back(std::move(result)); };
    AboutPanel panel(std::move(product));

    clickAndDeliver(panel.firstButton);
    clickAndDeliver(panel.secondButton);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);

    EXPECT_TRUE(panel.getStatus().isEmpty());
    clickAndDeliver(panel.checkButton);
    EXPECT_EQ(panel.getStatus(), "Checking for updates...");
    clickAndDeliver(panel.checkButton); // no busy flag: a second check starts
    ASSERT_EQ(answers.size(), 2u);

    // The second check answers first and the first check answers last. The status shows the answer
    // that arrived last, not the one belonging to the newest request.
    answers[1]("You're up to date");
    answers[0]("Could not check");
    EXPECT_EQ(panel.getStatus(), "Could not check");
}

TEST(AboutPanel, EmptyActionsAreInertAndLateResultsHarmless)
{
    std::function<void(const juce::String&)> answer;
    auto product = sampleProduct();
    // The product is copied here, not moved, so it can be reused below with a check function
    // added.
    auto panel = std::make_unique<AboutPanel>(product);
    clickAndDeliver(panel->firstButton);
    clickAndDeliver(panel->checkButton);
    // Without a check function, clicking the check button leaves the status empty instead of
    // showing the checking text.
    EXPECT_TRUE(panel->getStatus().isEmpty());

    product.checkForUpdates = [&answer](std::function<void(const juce::String&)> result)
    { answer = std::move(result); };
    panel = std::make_unique<AboutPanel>(product);
    clickAndDeliver(panel->checkButton);
    // The panel is destroyed before its check answers. The test passes as long as calling the
    // stored callback afterwards does not crash.
    panel.reset();
    ASSERT_TRUE(answer);
    answer("late");
}

TEST(AboutPanel, ButtonsAreCentredAsARow)
{
    AboutPanel panel(sampleProduct());
    // The buttons are 120, 140 and 190 wide with 12-pixel gaps, 474 in all, and the row starts at
    // (width - 474) / 2. So 540 gives 33, 474 gives 0, and 400 gives -37, which shows the row is
    // not clamped to the panel.
    for (const auto& [width, x0] : {std::pair{540, 33}, std::pair{474, 0}, std::pair{400, -37}})
    {
        panel.setSize(width, 520);
        EXPECT_EQ(panel.firstButton.getBounds(), juce::Rectangle<int>(x0, 384, 120, 34)) << width;
        EXPECT_EQ(panel.secondButton.getBounds(), juce::Rectangle<int>(x0 + 132, 384, 140, 34)) << width;
        EXPECT_EQ(panel.checkButton.getBounds(), juce::Rectangle<int>(x0 + 284, 384, 190, 34)) << width;
    }
}

TEST(AboutPanel, SplitTextColoursOnlyTheAccentCharacterWhereTheWholeWordPutsIt)
{
    const auto font = themeFont(2, 54.0f, 0.06f);
    const juce::String word = juce::String::fromUTF8("S\xc3\x98LK");
    // Each call draws onto a fresh transparent image, centred at x 150, so ink from one accent
    // index cannot leak into the next check.
    auto draw = [&](int accentIndex)
    {
        juce::Image image(juce::Image::ARGB, 300, 80, true);
        juce::Graphics g(image);
        drawSplitText(g, word, accentIndex, font, 150.0f, {0.0f, 10.0f, 300.0f, 60.0f}, juce::Colours::white,
                      accentGreen);
        return image;
    };

    // These indices fall outside the word, so no character may take the accent colour.
    for (const int outside : {-1, 4, 99})
        EXPECT_TRUE(columnsWith(draw(outside), accentGreen).isEmpty()) << outside;

    // Where the whole word would put "Ø": between the widths of "S" and "SØ", from the word's left edge.
    const float left = 150.0f - font.getStringWidthFloat(word) / 2.0f;
    const auto accentColumns = columnsWith(draw(1), accentGreen);
    ASSERT_FALSE(accentColumns.isEmpty());
    EXPECT_GE(accentColumns.getStart(), juce::roundToInt(left + font.getStringWidthFloat("S")) - 2);
    EXPECT_LE(accentColumns.getEnd(),
              juce::roundToInt(left + font.getStringWidthFloat(word.substring(0, 2))) + 2);
    EXPECT_FALSE(columnsWith(draw(1), juce::Colours::white).isEmpty()) << "the other letters stay white";
}

TEST(AboutPanel, RendersToLookAt)
{
    const auto backdrop = palette::warmMenu;
    AboutPanel tiled(sampleProduct());
    const auto image = renderOver(tiled, 1.0f, backdrop);
    writeRender(image, "about_panel_tile");

    // The accent marks only the monogram letter in the tile and one letter of the name.
    const juce::Rectangle<int> tile{222, 34, 96, 96}, name{0, 142, 540, 60};
    const auto orange = [&image](juce::Rectangle<int> area)
    {
        return pixels::boundsWhere(
            image, area,
            [&](int x, int y) { return pixels::near(image.getPixelAt(x, y), palette::productOrange, 30); });
    };
    EXPECT_FALSE(orange(tile).isEmpty());
    // Every orange pixel in the top 140 rows falls inside the tile, so the monogram's accent shows
    // nowhere else in that area.
    EXPECT_TRUE(tile.contains(orange({0, 0, 540, 140})));
    EXPECT_FALSE(orange(name).isEmpty());
    EXPECT_TRUE(orange({0, 204, 540, 176}).isEmpty()) << "no accent in the texts below the name";

    // Each text line sits in its band, centred; between the bands only the backdrop shows.
    const struct
    {
        const char* what;
        juce::Rectangle<int> band;
    } lines[] = {{"tagline", {0, 204, 540, 22}},      {"version", {0, 230, 540, 19}},
                 {"extra line", {0, 250, 540, 19}},   {"first feature", {0, 290, 540, 22}},
                 {"last feature", {0, 342, 540, 22}}, {"first footer", {0, 456, 540, 18}}};
    // Each band must hold ink centred within 3 pixels of x 270, and all of that ink must stay
    // inside the band.
    for (const auto& line : lines)
    {
        const auto ink = pixels::inkBounds(image, line.band, backdrop);
        ASSERT_FALSE(ink.isEmpty()) << line.what;
        EXPECT_NEAR(ink.getCentreX(), 270, 3) << line.what;
        EXPECT_TRUE(line.band.contains(ink)) << line.what;
    }
    EXPECT_TRUE(pixels::inkBounds(image, {0, 366, 540, 16}, backdrop).isEmpty()) << "above the buttons";
    EXPECT_TRUE(pixels::inkBounds(image, {0, 420, 540, 34}, backdrop).isEmpty()) << "no status yet";
    EXPECT_TRUE(pixels::inkBounds(image, {0, 494, 540, 26}, backdrop).isEmpty()) << "below the footer";

    auto product = sampleProduct();
    product.lines = {"Only one feature line"};
    product.extraLine.clear();
    AboutPanel oneLine(std::move(product));
    // Clicking with no check function must leave the status area blank in the render below.
    clickAndDeliver(oneLine.checkButton); // no check function: no status line
    const auto doubled = renderOver(oneLine, 2.0f, backdrop);
    writeRender(doubled, "about_panel_one_line_x2");
    // At 2x every band doubles. 580 to 624 is the 1x first-feature band at 290 to 312, 504 to 540
    // is the extra-line band at 252 to 270, 628 to 764 covers 314 to 382, and 840 to 908 is the
    // status area at 420 to 454.
    EXPECT_FALSE(pixels::inkBounds(doubled, {0, 580, 1080, 44}, backdrop).isEmpty()) << "the feature line";
    EXPECT_TRUE(pixels::inkBounds(doubled, {0, 504, 1080, 36}, backdrop).isEmpty()) << "no extra line";
    EXPECT_TRUE(pixels::inkBounds(doubled, {0, 628, 1080, 136}, backdrop).isEmpty())
        << "one feature line only";
    EXPECT_TRUE(pixels::inkBounds(doubled, {0, 840, 1080, 68}, backdrop).isEmpty()) << "no status";
}
} // namespace orbel
