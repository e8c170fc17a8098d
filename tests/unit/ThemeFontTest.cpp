/*
 * Checks the embedded fonts and the themeFont and symbolFont helpers built on them. The first
 * tests read the resource tables directly: names, file names, sizes and TrueType headers, plus a
 * lookup that matches on hashes. themeFont is then checked face by face for family, style, height,
 * tracking, shared typefaces and an out-of-range face. The last test draws every face and the
 * symbol font into an image, writes it out for viewing, and checks placement, that the faces
 * differ and that each symbol has a real glyph.
 */
#include "uikit/EmbeddedFonts.h"
#include "uikit/ThemeFont.h"
#include "support/PixelChecks.h"
#include "support/RenderFiles.h"

#include <gtest/gtest.h>

#include <cstring>

namespace orbel
{
namespace
{
// One expected entry: the name the resource is looked up by and the font file it came from.
struct FontResource
{
    const char* resourceName;
    const char* fileName;
};

// The expected fonts in the order the resource tables must list them.
constexpr FontResource embedded[] = {
    {"BarlowBold_ttf", "Barlow-Bold.ttf"},
    {"BarlowRegular_ttf", "Barlow-Regular.ttf"},
    {"BarlowSemiBold_ttf", "Barlow-SemiBold.ttf"},
    {"BarlowCondensedBlack_ttf", "BarlowCondensed-Black.ttf"},
    {"BarlowCondensedBold_ttf", "BarlowCondensed-Bold.ttf"},
    {"BarlowCondensedRegular_ttf", "BarlowCondensed-Regular.ttf"},
    {"BarlowCondensedSemiBold_ttf", "BarlowCondensed-SemiBold.ttf"},
};

// Reads four bytes as a big-endian number. The unsigned char cast keeps bytes above 0x7f from
// sign-extending.
juce::uint32 bigEndian32(const char* bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return (juce::uint32(b[0]) << 24) | (juce::uint32(b[1]) << 16) | (juce::uint32(b[2]) << 8) | b[3];
}

TEST(EmbeddedFontsTest, SevenTrueTypeFilesInListOrder)
{
    // The count is asserted first so that the indexed reads below stay in range.
    ASSERT_EQ(fonts::resourceCount, std::size(embedded));
    for (size_t i = 0; i < std::size(embedded); ++i)
    {
        SCOPED_TRACE(embedded[i].resourceName);
        EXPECT_STREQ(fonts::resourceNames()[i], embedded[i].resourceName);
        EXPECT_STREQ(fonts::fileNames()[i], embedded[i].fileName);
        EXPECT_STREQ(fonts::getFontOriginalFilename(embedded[i].resourceName), embedded[i].fileName);

        int size = 0;
        const char* data = fonts::getFontResource(embedded[i].resourceName, size);
        ASSERT_NE(data, nullptr);
        // The lower bound on size rules out empty or truncated data.
        EXPECT_GT(size, 90000);
        // TrueType files begin with the version 0x00010000.
        EXPECT_EQ(bigEndian32(data), 0x00010000u);
    }
}

TEST(EmbeddedFontsTest, UnknownNamesFindNothing)
{
    // Wrong case, an empty name, a file name instead of a resource name, and nullptr must all find
    // nothing.
    for (const char* name : {"barlowbold_ttf", "", "Barlow-Bold.ttf", static_cast<const char*>(nullptr)})
    {
        // size starts at -1 so the test proves that a miss writes 0.
        int size = -1;
        EXPECT_EQ(fonts::getFontResource(name, size), nullptr);
        EXPECT_EQ(size, 0);
        EXPECT_EQ(fonts::getFontOriginalFilename(name), nullptr);
    }
}

TEST(EmbeddedFontsTest, ResourceLookupComparesHashesOnly)
{
    // "Bo" and "CP" add the same to the hash ('B' × 31 + 'o' == 'C' × 31 + 'P'), so the twin name hashes
    // like the real one: the byte lookup accepts it, the file-name lookup does not.
    std::string twin = "BarlowBold_ttf";
    twin.replace(twin.find("Bo"), 2, "CP");
    ASSERT_NE(twin, "BarlowBold_ttf");
    int size = 0;
    EXPECT_NE(fonts::getFontResource(twin.c_str(), size), nullptr);
    int realSize = 0;
    // Both names return the same pointer, so the twin reads the real font's bytes.
    EXPECT_EQ(fonts::getFontResource("BarlowBold_ttf", realSize), fonts::getFontResource(twin.c_str(), size));
    // The file-name lookup compares the name itself, so the twin finds nothing there.
    EXPECT_EQ(fonts::getFontOriginalFilename(twin.c_str()), nullptr);
}

TEST(ThemeFontTest, EachFaceLoadsItsEmbeddedTypeface)
{
    // Faces 0 to 3 are condensed and faces 4 to 6 are regular width, lightest weight first within
    // each group.
    const char* families[] = {"Barlow Condensed",
                              "Barlow Condensed",
                              "Barlow Condensed",
                              "Barlow Condensed",
                              "Barlow",
                              "Barlow",
                              "Barlow"};
    const char* styles[] = {"Regular", "SemiBold", "Bold", "Black", "Regular", "SemiBold", "Bold"};
    for (int face = 0; face < 7; ++face)
    {
        SCOPED_TRACE(face);
        const auto font = themeFont(face, 20.0f, 0.0f);
        // ASSERT, because the name and style checks dereference the typeface.
        auto typeface = font.getTypefacePtr();
        ASSERT_NE(typeface, nullptr);
        EXPECT_EQ(typeface->getName(), families[face]);
        EXPECT_EQ(typeface->getStyle(), styles[face]);
        EXPECT_FLOAT_EQ(font.getHeight(), 20.0f);
        // A positive width shows the glyphs have real advances, not empty outlines.
        EXPECT_GT(font.getStringWidthFloat("SOLK"), 0.0f);
    }
}

TEST(ThemeFontTest, TrackingIsExtraSpacingPerUnitOfHeight)
{
    const auto plain = themeFont(2, 11.5f, 0.0f);
    const auto tracked = themeFont(2, 11.5f, 0.12f);
    // The tracking argument becomes the extra kerning factor unchanged.
    EXPECT_FLOAT_EQ(plain.getExtraKerningFactor(), 0.0f);
    EXPECT_FLOAT_EQ(tracked.getExtraKerningFactor(), 0.12f);
    // Four letters gain four spacings of 0.12 × 11.5.
    EXPECT_NEAR(tracked.getStringWidthFloat("MENU") - plain.getStringWidthFloat("MENU"), 4 * 0.12f * 11.5f,
                0.01f);
}

TEST(ThemeFontTest, FacesShareOneTypefacePerFile)
{
    // The same face at another height and tracking shares one typeface pointer; a different face
    // gets another pointer.
    EXPECT_EQ(themeFont(1, 10.0f, 0.0f).getTypefacePtr(), themeFont(1, 30.0f, 0.05f).getTypefacePtr());
    EXPECT_NE(themeFont(1, 10.0f, 0.0f).getTypefacePtr(), themeFont(2, 10.0f, 0.0f).getTypefacePtr());
}

TEST(ThemeFontTest, AFaceOutsideTheTableGivesAUsableDefault)
{
    // 7 is one past the last face. The font still has the requested height and glyphs with width.
    const auto font = themeFont(7, 14.0f, 0.1f);
    EXPECT_FLOAT_EQ(font.getHeight(), 14.0f);
    EXPECT_GT(font.getStringWidthFloat("A"), 0.0f);
}
} // namespace
} // namespace orbel

namespace orbel
{
namespace
{
TEST(ThemeFontTest, RendersEachFaceForInspection)
{
    const char* names[] = {"0 Condensed Regular",
                           "1 Condensed SemiBold",
                           "2 Condensed Bold",
                           "3 Condensed Black",
                           "4 Regular",
                           "5 SemiBold",
                           "6 Bold"};
    const int lineHeight = 44;
    const juce::Colour backdrop(0xff26110b);
    // Eight bands of 44 pixels: seven faces and one line of symbols.
    juce::Image image(juce::Image::ARGB, 900, lineHeight * 8, true);
    {
        // The inner scope ends the Graphics before the image is written and measured.
        juce::Graphics g(image);
        g.fillAll(backdrop);
        g.setColour(juce::Colour(0xfffbece2));
        for (int face = 0; face < 7; ++face)
        {
            // Only face 2 gets tracking, 0.12, the same value as the tracking test.
            g.setFont(themeFont(face, 28.0f, face == 2 ? 0.12f : 0.0f));
            g.drawText(juce::String(names[face]) + "  SOLK Warm Character 0123456789",
                       juce::Rectangle<int>(12, face * lineHeight, 880, lineHeight),
                       juce::Justification::centredLeft);
        }
        // The eighth band uses the symbol font instead of a face.
        g.setFont(symbolFont(28.0f));
        g.drawText(juce::String::fromUTF8(
                       "symbols  \xe2\x86\x92 \xe2\x96\xb8 \xe2\x96\xbe \xe2\x87\xa5 \xe2\x98\x85 "
                       "\xe2\x98\x86 \xe2\x80\xb9 \xe2\x80\xba \xe2\x9f\xb2 \xe2\x86\xb6 \xe2\x86\xb7 "
                       "\xe2\x98\xb0"),
                   juce::Rectangle<int>(12, 7 * lineHeight, 880, lineHeight),
                   juce::Justification::centredLeft);
    }
    writeRender(image, "theme-fonts");

    // Every line stays in its own band, vertically centred, from the left inset on.
    for (int line = 0; line < 8; ++line)
    {
        // Band number line spans y = line × 44 to line × 44 + 44 across the whole 900-pixel width.
        const juce::Rectangle<int> band{0, line * lineHeight, 900, lineHeight};
        const auto ink = pixels::inkBounds(image, band, backdrop);
        ASSERT_FALSE(ink.isEmpty()) << "line " << line;
        // Ink must start at or after x = 12, the text's left inset, and stop 8 pixels before the
        // right edge.
        EXPECT_TRUE(band.withTrimmedLeft(12).withTrimmedRight(8).contains(ink)) << "line " << line;
        // The ink's centre must lie within 5 pixels of the band's centre.
        EXPECT_NEAR(ink.getCentreY(), band.getCentreY(), 5) << "line " << line;
        EXPECT_LT(ink.getX(), 16) << "line " << line;
    }

    // The same words in each face: seven different pictures, the condensed faces narrower.
    const auto sample = [&backdrop](const juce::Font& font, const juce::String& text)
    {
        // Draws the text alone into a fresh 600 × 50 picture on the backdrop, so pictures from
        // different fonts can be compared pixel by pixel.
        juce::Image picture(juce::Image::ARGB, 600, 50, true);
        juce::Graphics g(picture);
        g.fillAll(backdrop);
        g.setColour(juce::Colours::white);
        g.setFont(font);
        g.drawText(text, picture.getBounds(), juce::Justification::centredLeft);
        return picture;
    };
    std::vector<juce::Image> faces;
    for (int face = 0; face < 7; ++face)
        faces.push_back(sample(themeFont(face, 28.0f, 0.0f), "SOLK Warm Character"));
    // Every pair of the seven pictures must differ somewhere.
    for (int a = 0; a < 7; ++a)
        for (int b = a + 1; b < 7; ++b)
            EXPECT_FALSE(pixels::differenceBounds(faces[(size_t)a], faces[(size_t)b]).isEmpty())
                << "faces " << a << " and " << b << " look alike";
    // Pairs each condensed face with the wide face of the same weight (0 with 4, 1 with 5, 2 with
    // 6). The condensed ink must be less than 95 % as wide.
    for (const auto& [condensed, wide] : {std::pair{0, 4}, std::pair{1, 5}, std::pair{2, 6}})
        EXPECT_LT(pixels::inkBounds(faces[(size_t)condensed], backdrop).getWidth(),
                  pixels::inkBounds(faces[(size_t)wide], backdrop).getWidth() * 0.95f)
            << "face " << condensed << " is condensed";

    // Each symbol is a real glyph: ink, and not what the font draws for a character it lacks.
    const auto missing = sample(symbolFont(28.0f), juce::String::charToString((juce::juce_wchar)0xe000));
    // Each symbol is drawn alone and compared with the picture of U+E000, a private-use code
    // point. That picture shows what the font draws for a character it lacks.
    for (const juce::juce_wchar symbol :
         {0x2192, 0x25b8, 0x25be, 0x21e5, 0x2605, 0x2606, 0x2039, 0x203a, 0x27f2, 0x21b6, 0x21b7, 0x2630})
    {
        const auto drawn = sample(symbolFont(28.0f), juce::String::charToString(symbol));
        EXPECT_FALSE(pixels::inkBounds(drawn, backdrop).isEmpty()) << std::hex << (int)symbol;
        EXPECT_FALSE(pixels::differenceBounds(drawn, missing).isEmpty()) << std::hex << (int)symbol;
    }
}
} // namespace
} // namespace orbel
