#include "uikit/EmbeddedFonts.h"
#include "uikit/ThemeFont.h"
#include "support/RenderFiles.h"

#include <gtest/gtest.h>

#include <cstring>

namespace orbel
{
namespace
{
struct FontResource
{
    const char* resourceName;
    const char* fileName;
};

constexpr FontResource embedded[] = {
    {"BarlowBold_ttf", "Barlow-Bold.ttf"},
    {"BarlowRegular_ttf", "Barlow-Regular.ttf"},
    {"BarlowSemiBold_ttf", "Barlow-SemiBold.ttf"},
    {"BarlowCondensedBlack_ttf", "BarlowCondensed-Black.ttf"},
    {"BarlowCondensedBold_ttf", "BarlowCondensed-Bold.ttf"},
    {"BarlowCondensedRegular_ttf", "BarlowCondensed-Regular.ttf"},
    {"BarlowCondensedSemiBold_ttf", "BarlowCondensed-SemiBold.ttf"},
};

juce::uint32 bigEndian32(const char* bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return (juce::uint32(b[0]) << 24) | (juce::uint32(b[1]) << 16) | (juce::uint32(b[2]) << 8) | b[3];
}

TEST(EmbeddedFontsTest, SevenTrueTypeFilesInListOrder)
{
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
        EXPECT_GT(size, 90000);
        EXPECT_EQ(bigEndian32(data), 0x00010000u);
    }
}

TEST(EmbeddedFontsTest, UnknownNamesFindNothing)
{
    for (const char* name : {"barlowbold_ttf", "", "Barlow-Bold.ttf", static_cast<const char*>(nullptr)})
    {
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
    EXPECT_EQ(fonts::getFontResource("BarlowBold_ttf", realSize), fonts::getFontResource(twin.c_str(), size));
    EXPECT_EQ(fonts::getFontOriginalFilename(twin.c_str()), nullptr);
}

TEST(ThemeFontTest, EachFaceLoadsItsEmbeddedTypeface)
{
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
        auto typeface = font.getTypefacePtr();
        ASSERT_NE(typeface, nullptr);
        EXPECT_EQ(typeface->getName(), families[face]);
        EXPECT_EQ(typeface->getStyle(), styles[face]);
        EXPECT_FLOAT_EQ(font.getHeight(), 20.0f);
        EXPECT_GT(font.getStringWidthFloat("SOLK"), 0.0f);
    }
}

TEST(ThemeFontTest, TrackingIsExtraSpacingPerUnitOfHeight)
{
    const auto plain = themeFont(2, 11.5f, 0.0f);
    const auto tracked = themeFont(2, 11.5f, 0.12f);
    EXPECT_FLOAT_EQ(plain.getExtraKerningFactor(), 0.0f);
    EXPECT_FLOAT_EQ(tracked.getExtraKerningFactor(), 0.12f);
    // Four letters gain four spacings of 0.12 × 11.5.
    EXPECT_NEAR(tracked.getStringWidthFloat("MENU") - plain.getStringWidthFloat("MENU"), 4 * 0.12f * 11.5f,
                0.01f);
}

TEST(ThemeFontTest, FacesShareOneTypefacePerFile)
{
    EXPECT_EQ(themeFont(1, 10.0f, 0.0f).getTypefacePtr(), themeFont(1, 30.0f, 0.05f).getTypefacePtr());
    EXPECT_NE(themeFont(1, 10.0f, 0.0f).getTypefacePtr(), themeFont(2, 10.0f, 0.0f).getTypefacePtr());
}

TEST(ThemeFontTest, AFaceOutsideTheTableGivesAUsableDefault)
{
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
    juce::Image image(juce::Image::ARGB, 900, lineHeight * 8, true);
    {
        juce::Graphics g(image);
        g.fillAll(juce::Colour(0xff26110b));
        g.setColour(juce::Colour(0xfffbece2));
        for (int face = 0; face < 7; ++face)
        {
            g.setFont(themeFont(face, 28.0f, face == 2 ? 0.12f : 0.0f));
            g.drawText(juce::String(names[face]) + "  SOLK Warm Character 0123456789",
                       juce::Rectangle<int>(12, face * lineHeight, 880, lineHeight),
                       juce::Justification::centredLeft);
        }
        g.setFont(symbolFont(28.0f));
        g.drawText(juce::String::fromUTF8(
                       "symbols  \xe2\x86\x92 \xe2\x96\xb8 \xe2\x96\xbe \xe2\x87\xa5 \xe2\x98\x85 "
                       "\xe2\x98\x86 \xe2\x80\xb9 \xe2\x80\xba \xe2\x9f\xb2 \xe2\x86\xb6 \xe2\x86\xb7 "
                       "\xe2\x98\xb0"),
                   juce::Rectangle<int>(12, 7 * lineHeight, 880, lineHeight),
                   juce::Justification::centredLeft);
    }
    writeRender(image, "theme-fonts");
}
} // namespace
} // namespace orbel
