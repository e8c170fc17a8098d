// The about card: its fact rows for every update state, the check, manual and web-site keys, its layout,
// and renders at 1x and 2x to look at.
#include "uikit/AboutCard.h"
#include "uikit/Palette.h"

#include "support/ButtonClick.h"
#include "support/RenderFiles.h"

#include <gtest/gtest.h>

namespace orbel
{
namespace
{
// The accent of the sample card, and the backdrop that the renders are drawn over and that pixels
// are compared with.
const juce::Colour productAccent{0xffe8622c};
const juce::Colour overlayBackdrop{0xff1a0c08};

// A filled rounded rectangle used for the monogram, word mark and maker logo in the renders; the
// corner radius is a fifth of the height, so 8 for a block 40 high.
std::unique_ptr<juce::Drawable> block(juce::Rectangle<float> area, juce::Colour colour)
{
    auto drawable = std::make_unique<juce::DrawablePath>();
    juce::Path shape;
    shape.addRoundedRectangle(area, area.getHeight() / 5.0f);
    drawable->setPath(shape);
    drawable->setFill(colour);
    return drawable;
}

// A complete AboutInfo with build 32 and no update status, check or manual callback; each test
// copies it and sets only the fields it needs.
AboutInfo sampleInfo()
{
    AboutInfo info;
    info.productName = juce::String::fromUTF8("S\xc3\x98LK");
    info.tagline = "WARM CHARACTER COMPRESSOR";
    info.version = "1.0.1";
    info.build = 32;
    info.legal = juce::String::fromUTF8("S\xc3\x98LK and Orbel DSP are trademarks of Orbel DSP.");
    info.websiteUrl = makerWebsite;
    info.accent = productAccent;
    return info;
}

// Holds the result function of the last check the card started.
struct CheckSpy
{
    // Counts the checks the card started and keeps the result function of the latest one, which
    // the test calls to finish that check.
    int checks = 0;
    std::function<void(const juce::String&)> answer;

    void attachTo(AboutInfo& info)
    {
        // Captures this, so the spy must outlive the card's calls into it; each check replaces the
        // stored answer.
        info.checkForUpdates = [this](std::function<void(const juce::String&)> result)
        {
            ++checks;
            answer = std::move(result);
        };
    }
};

// The Updates row is the second row; at() throws if the card has fewer rows.
const juce::String& updatesRow(const AboutCard& card)
{
    return card.getRows().at(1).value;
}
} // namespace

TEST(AboutCard, UpdatesRowFollowsTheStatus)
{
    struct Case
    {
        std::function<AboutUpdate()> status;
        const char* text;
        bool highlighted;
    };
    // A null status and the unknown state 7 both read as "Not checked"; only state 2 shows its
    // version and is highlighted.
    const Case cases[] = {{nullptr, "Not checked", false},
                          {[] {
                               return AboutUpdate{0, {}};
                           },
                           "Not checked", false},
                          {[] {
                               return AboutUpdate{1, {}};
                           },
                           "Up to date", false},
                          {[] {
                               return AboutUpdate{2, "1.2.0"};
                           },
                           "Version 1.2.0 available", true},
                          {[] {
                               return AboutUpdate{3, {}};
                           },
                           "Could not check", false},
                          {[] {
                               return AboutUpdate{7, {}};
                           },
                           "Not checked", false}};
    for (const auto& c : cases)
    {
        auto info = sampleInfo();
        info.updateStatus = c.status;
        AboutCard card(std::move(info));
        ASSERT_EQ(card.getRows().size(), 2u);
        EXPECT_EQ(card.getRows()[1].label, "Updates");
        EXPECT_EQ(updatesRow(card), c.text);
        EXPECT_EQ(card.getRows()[1].highlighted, c.highlighted) << c.text;
        // The check key is enabled in every case, because no check is running.
        EXPECT_TRUE(card.checkKey.isEnabled());
    }
}

TEST(AboutCard, VersionRowShowsTheBuildOnlyWhenPositive)
{
    // The build is shown only when above 0: 32 adds "(build 32)", while 0 and -3 leave it out; the
    // separator is a UTF-8 middle dot.
    for (const auto& [build, text] :
         {std::pair{32, "1.0.1 (build 32) \xc2\xb7 64-bit"}, std::pair{0, "1.0.1 \xc2\xb7 64-bit"},
          std::pair{-3, "1.0.1 \xc2\xb7 64-bit"}})
    {
        auto info = sampleInfo();
        info.build = build;
        AboutCard card(std::move(info));
        EXPECT_EQ(card.getRows().at(0).label, "Version");
        EXPECT_EQ(card.getRows().at(0).value, juce::String::fromUTF8(text)) << build;
    }
}

TEST(AboutCard, ACheckRunsOnceAtATimeAndShowsItsResult)
{
    int state = 0;
    CheckSpy spy;
    auto info = sampleInfo();
    info.updateStatus = [&state] { return AboutUpdate{state, {}}; };
    spy.attachTo(info);
    AboutCard card(std::move(info));

    // The second click comes while the first check is still open and starts nothing, so checks
    // stays at 1.
    clickAndDeliver(card.checkKey);
    clickAndDeliver(card.checkKey);
    EXPECT_EQ(spy.checks, 1);
    EXPECT_TRUE(card.isChecking());
    EXPECT_EQ(updatesRow(card), "Checking...");
    EXPECT_FALSE(card.checkKey.isEnabled());

    // The checker never ran (state still 0): the row shows the message itself.
    spy.answer("Could not check for updates. Check the connection and try again later.");
    EXPECT_FALSE(card.isChecking());
    EXPECT_TRUE(card.checkKey.isEnabled());
    EXPECT_EQ(updatesRow(card), "Could not check for updates. Check the connection and try again later.");

    // Once the checker knows, its state wins over the message.
    clickAndDeliver(card.checkKey);
    EXPECT_EQ(spy.checks, 2);
    // State is changed after the click and before the answer, so the row is built from the status
    // when the answer arrives.
    state = 1;
    spy.answer("any message");
    EXPECT_EQ(updatesRow(card), "Up to date");
}

TEST(AboutCard, AResultAfterTheCardIsGoneDoesNothing)
{
    CheckSpy spy;
    auto info = sampleInfo();
    spy.attachTo(info);
    auto card = std::make_unique<AboutCard>(std::move(info));
    clickAndDeliver(card->checkKey);
    ASSERT_TRUE(spy.answer);

    // The card is destroyed while the spy still holds its result function; the test passes only if
    // calling it afterwards does nothing harmful.
    card.reset();
    spy.answer("You're up to date");
}

TEST(AboutCard, KeysCallTheirCallbacksAndAreInertWithoutThem)
{
    int manuals = 0;
    auto info = sampleInfo();
    info.openManual = [&manuals] { ++manuals; };
    info.manualUrl = "https://example.invalid/manual"; // the callback takes precedence
    AboutCard card(std::move(info));

    clickAndDeliver(card.manualKey);
    EXPECT_EQ(manuals, 1);

    clickAndDeliver(card.checkKey); // no checkForUpdates: nothing starts
    EXPECT_FALSE(card.isChecking());
    EXPECT_EQ(updatesRow(card), "Not checked");

    EXPECT_EQ(card.websiteKey.getButtonText(), "WWW.ORBELDSP.COM");
    EXPECT_EQ(card.checkKey.getTooltip(), "Look for a newer version now");
    EXPECT_EQ(card.manualKey.getTooltip(), "Open the user manual");
}

TEST(AboutCard, KeysSitUnderTheRowsCentredInTheCardHeight)
{
    AboutCard card(sampleInfo());
    card.setSize(960, 420);
    const auto check = card.checkKey.getBounds();
    const auto manual = card.manualKey.getBounds();
    const auto website = card.websiteKey.getBounds();
    // At 960 by 420 the check key sits at (380, 217) and is 36 high; the keys follow one another
    // 10 units apart and end at least 36 units before the right edge.
    EXPECT_EQ(check.getPosition(), juce::Point<int>(380, 217));
    EXPECT_EQ(check.getHeight(), 36);
    EXPECT_EQ(manual.getX(), check.getRight() + 10);
    EXPECT_EQ(website.getX(), manual.getRight() + 10);
    EXPECT_GT(check.getWidth(), manual.getWidth()) << "widths follow the texts";
    EXPECT_LE(website.getRight(), 960 - 36);

    card.setSize(960, 200); // too short to centre: the rows stay at the top
    // Too short to centre, so the keys start at 52 + 2 * 36 + 28 = 152.
    EXPECT_EQ(card.checkKey.getY(), 52 + 2 * 36 + 28);
}

TEST(AboutCard, AccentKeyTextContrastsWithItsOwnFillAndDimsWhenDisabled)
{
    struct Case
    {
        juce::uint32 accent;
        bool checking; // the key is disabled while a check runs
        int fillAlpha;
        bool lightText;
    };
    // The orange accent enabled (opaque fill, dark label), the same accent while checking (fill
    // alpha 102, 40 % of 255), and a dark blue accent (light label).
    for (const auto c : {Case{0xffe8622c, false, 255, false}, Case{0xffe8622c, true, 102, false},
                         Case{0xff203060, false, 255, true}})
    {
        CheckSpy spy;
        auto info = sampleInfo();
        info.accent = juce::Colour(c.accent);
        spy.attachTo(info);
        AboutCard card(std::move(info));
        card.setSize(960, 420);
        if (c.checking)
            clickAndDeliver(card.checkKey);

        // Painted into a transparent ARGB image so that the fill's alpha can be read back.
        juce::Image image(juce::Image::ARGB, 960, 420, true);
        {
            juce::Graphics g(image);
            card.paintEntireComponent(g, true);
        }
        // Bounds inset by 4 keep the samples off the key's edge; the fill is read 2 pixels in from
        // the left, at mid-height.
        const auto key = card.checkKey.getBounds().reduced(4);
        const auto fill = image.getPixelAt(key.getX() + 2, key.getCentreY());
        EXPECT_EQ(fill.getAlpha(), c.fillAlpha) << std::hex << c.accent;
        EXPECT_NEAR(fill.getRed(), juce::Colour(c.accent).getRed(), 2);

        // Scans the red channel over the whole key, so the extremes come from the label's strokes
        // against the fill.
        int darkest = 255, brightest = 0;
        for (int x = key.getX(); x < key.getRight(); ++x)
            for (int y = key.getY(); y < key.getBottom(); ++y)
            {
                darkest = std::min(darkest, (int)image.getPixelAt(x, y).getRed());
                brightest = std::max(brightest, (int)image.getPixelAt(x, y).getRed());
            }
        if (c.lightText)
        {
            EXPECT_GT(brightest, 0xf0);
        }
        else
        {
            EXPECT_LT(darkest, fill.getRed() - 40) << "dark label";
        }
        if (c.checking)
        {
            // While checking, the darkest red stays more than 60 above the warm menu colour's red,
            // so the dimmed label never gets that dark.
            EXPECT_GT(darkest, palette::warmMenu.getRed() + 60) << "the label at 40 % alpha";
        }
    }
}

TEST(AboutCard, RendersToLookAt)
{
    // Renders with and without a known update, each at 1x and 2x, into files named like
    // about_card_update_x2.
    for (const bool updateKnown : {false, true})
    {
        auto info = sampleInfo();
        info.monogram = block({0, 0, 25, 40}, palette::productOrange);
        info.wordmark = block({0, 0, 122, 49}, palette::warmText.withAlpha(0.8f));
        info.makerLogo = block({0, 0, 90, 22}, palette::cream);
        if (updateKnown)
            info.updateStatus = [] { return AboutUpdate{2, "1.2.0"}; };
        AboutCard card(std::move(info));
        card.setSize(960, 420);

        for (const float scale : {1.0f, 2.0f})
        {
            const auto image = renderOver(card, scale, overlayBackdrop);
            const juce::String name = juce::String("about_card_") + (updateKnown ? "update" : "plain") +
                                      "_x" + juce::String((int)scale);
            writeRender(image, name);
            // The left column is tinted over the backdrop; the right column leaves the backdrop alone.
            EXPECT_NE(image.getPixelAt(juce::roundToInt(20 * scale), juce::roundToInt(400 * scale)),
                      overlayBackdrop);
            EXPECT_EQ(image.getPixelAt(juce::roundToInt(940 * scale), juce::roundToInt(20 * scale)),
                      overlayBackdrop);
            // Separators under the two rows and above the footer, one unit thick.
            for (const int y : {152, 188, 324})
            {
                // Each separator must be drawn at y and clear one pixel above it and at y + 1
                // units: at 2x, y = 152 needs pixel 304 drawn and pixels 303 and 306 clear.
                const int x = juce::roundToInt(900 * scale);
                EXPECT_NE(image.getPixelAt(x, juce::roundToInt(y * scale)), overlayBackdrop) << y;
                EXPECT_EQ(image.getPixelAt(x, juce::roundToInt(y * scale) - 1), overlayBackdrop) << y;
                EXPECT_EQ(image.getPixelAt(x, juce::roundToInt((y + 1) * scale)), overlayBackdrop) << y;
            }
        }
    }

    AboutCard textOnly(sampleInfo()); // no drawables: the product name stands in for the word mark
    textOnly.setSize(960, 420);
    writeRender(renderOver(textOnly, 1.0f, overlayBackdrop), "about_card_no_logos");
}
} // namespace orbel
