// The product's about record, its logos from the asset store, and where the user manual is looked for.
#include "editor/AboutData.h"
#include "uikit/AboutCard.h"
#include "uikit/AccentColour.h"

#include "support/PixelChecks.h"
#include "support/RenderFiles.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace marqen::ui
{
namespace
{
// Relative tail of the manual's path; every install place is a root directory with this same tail
// appended, so the two locations checked below differ only in their root.
const char* const manualPath = "Orbel DSP/SOLK/SOLK-User-Manual.pdf";

// Two install places under a temporary folder, and a record of what was opened.
class ManualChoice : public testing::Test
{
  protected:
    // The copy under the temporary home's Documents; choose() passes it ahead of programCopy(), so
    // it is tried first when both exist.
    juce::File documentsCopy() const
    {
        return home.path().getChildFile("Documents").getChildFile(manualPath);
    }
    juce::File programCopy() const { return home.path().getChildFile("programs").getChildFile(manualPath); }

    // Makes either an empty file or a directory at the path. An ASSERT inside this void helper
    // returns only from the helper, so a failed creation fails the test while the caller keeps
    // running.
    static void place(const juce::File& file, bool asFolder)
    {
        ASSERT_TRUE(asFolder ? file.createDirectory().wasOk() : file.create().wasOk());
    }

    // Runs the choice; openable tells which files the system manages to open.
    void choose(const std::function<bool(const juce::File&)>& openable)
    {
        // The stub opener answers synchronously through onDone, so openManualFrom learns each
        // result before it moves on. tried records the files in the order they were offered, and
        // pages records any fallback page. Both keep growing across calls until a test clears
        // them.
        openManualFrom(
            {documentsCopy(), programCopy()},
            [&](const juce::File& file, const std::function<void(bool)>& onDone)
            {
                tried.push_back(file);
                onDone(openable(file));
            },
            [&](const juce::URL& page) { pages.add(page.toString(false)); });
    }

    // Each test gets its own temporary home, so the files made by place() do not carry over
    // between tests.
    TemporaryHome home;
    std::vector<juce::File> tried;
    juce::StringArray pages;
};
} // namespace

TEST(AboutData, ManualLocationsAreDocumentsThenTheSystemDocumentation)
{
    // Created before manualLocations() so that the user's Documents folder resolves inside the
    // temporary home, which is what the isAChildOf check below depends on.
    const TemporaryHome home;
    const auto locations = manualLocations();
    ASSERT_EQ(locations.size(), 2);
    EXPECT_EQ(locations[0],
              juce::File::getSpecialLocation(juce::File::userDocumentsDirectory).getChildFile(manualPath));
    EXPECT_TRUE(locations[0].isAChildOf(home.path())) << "the user's own Documents";
    // The second location is a fixed absolute path, not under the temporary home, so this test
    // never creates a file there.
    EXPECT_EQ(locations[1].getFullPathName(), "/usr/share/doc/Orbel DSP/SOLK/SOLK-User-Manual.pdf");
    EXPECT_EQ(manualPage().toString(false), "https://www.orbeldsp.com/solk/manual");
}

// Both copies exist and the opener accepts any file, so the search stops after the first one. The
// program copy is never offered, and the web page stays unopened.
TEST_F(ManualChoice, TheFirstCopyThatOpensWins)
{
    place(documentsCopy(), false);
    place(programCopy(), false);
    choose([](const juce::File&) { return true; });
    EXPECT_EQ(tried, std::vector<juce::File>{documentsCopy()});
    EXPECT_TRUE(pages.isEmpty());
}

// First pass: nothing exists in Documents. Second pass: a directory exists with the manual's name.
// In both passes only the program copy may reach the opener.
TEST_F(ManualChoice, AMissingCopyOrAFolderOfThatNameIsSkipped)
{
    for (const bool folderInDocuments : {false, true})
    {
        if (folderInDocuments)
            place(documentsCopy(), true);
        place(programCopy(), false);
        // Only tried is reset between passes. pages is never cleared, so the emptiness check must
        // hold for both passes.
        tried.clear();
        choose([](const juce::File&) { return true; });
        EXPECT_EQ(tried, std::vector<juce::File>{programCopy()}) << folderInDocuments;
        EXPECT_TRUE(pages.isEmpty());
    }
}

TEST_F(ManualChoice, TheWebPageOpensWhenNoCopyOpens)
{
    // With no copies on disk the opener is never called, even though it would accept anything.
    // Files that are missing are filtered out before they are offered, and the web page opens.
    choose([](const juce::File&) { return true; });
    EXPECT_TRUE(tried.empty());
    EXPECT_EQ(pages, juce::StringArray{"https://www.orbeldsp.com/solk/manual"});

    place(documentsCopy(), false);
    place(programCopy(), false);
    // Cleared because the first half of this test already added one page; the second half must add
    // exactly one more.
    pages.clear();
    choose([](const juce::File&) { return false; }); // the system has no viewer for either
    EXPECT_EQ(tried, (std::vector<juce::File>{documentsCopy(), programCopy()}));
    EXPECT_EQ(pages, juce::StringArray{"https://www.orbeldsp.com/solk/manual"});
}

TEST(AboutData, RecordCarriesTheProductAndTheCurrentAccent)
{
    // The accent is set only around the aboutInfo() call and then restored. The record still
    // reports 0xff123456, so it captures the colour at call time, and other tests see the accent
    // they had before.
    const auto previousAccent = orbel::accentColour();
    orbel::setAccentColour(juce::Colour(0xff123456));
    const auto info = aboutInfo();
    orbel::setAccentColour(previousAccent);

    EXPECT_EQ(info.productName, juce::String::fromUTF8("S\xc3\x98LK"));
    EXPECT_EQ(info.tagline, "WARM CHARACTER COMPRESSOR");
    EXPECT_EQ(info.version, "1.0.1");
    EXPECT_EQ(info.build, 32);
    EXPECT_EQ(info.websiteUrl, "https://www.orbeldsp.com");
    EXPECT_EQ(info.manualUrl, "https://www.orbeldsp.com/solk/manual");
    EXPECT_EQ(info.accent, juce::Colour(0xff123456));
    EXPECT_TRUE(info.legal.contains(info.productName));
    EXPECT_TRUE(info.openManual);
    EXPECT_FALSE(info.checkForUpdates) << "the editor adds its own";
    // ASSERT, not EXPECT, because the next line calls updateStatus. Only the state field is
    // compared against the checker's status.
    ASSERT_TRUE(info.updateStatus);
    EXPECT_EQ(info.updateStatus().state, orbel::checkerUpdateStatus().state);
}

TEST(AboutData, LogosComeFromTheEmbeddedAssets)
{
    // An unknown asset name yields null rather than an empty drawable.
    EXPECT_EQ(loadDrawable("no-such-asset"), nullptr);
    const auto monogram = loadDrawable("monogram");
    ASSERT_NE(monogram, nullptr);
    // 3 * 40 = 120: the monogram is stored at three times a 40-unit height.
    EXPECT_EQ(monogram->getDrawableBounds().getHeight(), 3 * 40.0f) << "the 3x picture";
    ASSERT_NE(makerLogoDrawable(), nullptr);
    EXPECT_GT(makerLogoDrawable()->getDrawableBounds().getWidth(), 0.0f);
}

TEST(AboutData, ProductCardRendersToLookAt)
{
    const juce::Colour accent(0xffe8622c), backdrop(0xff1a0c08);
    const auto previousAccent = orbel::accentColour();
    // The card is constructed while the test accent is active, so it keeps that accent after the
    // global one is restored on the next line.
    orbel::setAccentColour(accent);
    orbel::AboutCard card(aboutInfo());
    orbel::setAccentColour(previousAccent);
    card.setSize(960, 420);
    const auto image = renderOver(card, 1.0f, backdrop);
    const auto doubled = renderOver(card, 2.0f, backdrop);
    writeRender(image, "about_card_product_x1");
    writeRender(doubled, "about_card_product_x2");

    // The left column: monogram, word mark and tagline, one above the other and centred on the column.
    const auto left = pixels::edgeBounds(image, {4, 4, 332, 412});
    ASSERT_FALSE(left.isEmpty());
    EXPECT_NEAR(left.getCentreX(), 170, 4) << left.toString();
    EXPECT_GE(left.getY(), 95) << "the monogram's top";
    EXPECT_LE(left.getBottom(), 326) << "the tagline's bottom";
    // Each part is measured in its own band, so a missing monogram cannot be hidden by the word
    // mark and tagline still centring the whole column.
    for (const auto& [name, area] : {std::pair{"monogram", juce::Rectangle<int>(36, 95, 268, 128)},
                                     std::pair{"word mark", juce::Rectangle<int>(36, 249, 268, 40)},
                                     std::pair{"tagline", juce::Rectangle<int>(12, 305, 316, 20)}})
    {
        const auto drawn = pixels::edgeBounds(image, area);
        EXPECT_FALSE(drawn.isEmpty()) << name;
        EXPECT_NEAR(drawn.getCentreX(), 170, 4) << name;
    }

    // The right column keeps to its margins, and the update key wears the accent.
    const auto right = pixels::edgeBounds(image, {342, 0, 618, 420}, 0.15f);
    ASSERT_FALSE(right.isEmpty());
    EXPECT_GE(right.getX(), 380);
    EXPECT_LE(right.getRight(), 960 - 36 + 1) << "an edge shows on the pixel after the last one drawn";
    // The sample is taken 4 pixels inside the update key's left edge at its vertical centre, where
    // the key's fill rather than its label is expected.
    EXPECT_TRUE(pixels::near(
        image.getPixelAt(card.checkKey.getX() + 4, card.checkKey.getBounds().getCentreY()), accent, 4));

    // At twice the size, the same card: each 2 x 2 block matches the pixel drawn at 1x.
    int largeDifferences = 0;
    // Each 1x pixel is compared with the mean perceived brightness of the 2 x 2 block at (2x, 2y)
    // in the doubled render. A pixel counts as a large difference when the two differ by more than
    // 0.25.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            float sum = 0.0f;
            for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}})
                sum += doubled.getPixelAt(2 * x + dx, 2 * y + dy).getPerceivedBrightness();
            largeDifferences +=
                std::abs(sum / 4.0f - image.getPixelAt(x, y).getPerceivedBrightness()) > 0.25f;
        }
    // Fewer than 1 % of pixels may differ: 960 * 420 / 100 = 4032.
    EXPECT_LT(largeDifferences, image.getWidth() * image.getHeight() / 100);
}
} // namespace marqen::ui
