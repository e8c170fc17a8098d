// Film strips and picture file names as the asset store indexes them, on bytes built here.
#include "editor/AssetFileName.h"
#include "editor/FilmStrip.h"

#include <gtest/gtest.h>

namespace
{
// Each frame is an 8x6 JPEG, the same size that twoFrames() writes into the header's width and
// height words.
juce::MemoryBlock jpegOf(juce::Colour colour)
{
    juce::Image image(juce::Image::RGB, 8, 6, false);
    image.clear(image.getBounds(), colour);
    juce::MemoryOutputStream out;
    juce::JPEGImageFormat().writeImageToStream(image, out);
    return out.getMemoryBlock();
}

// "VKF1", frame count, width, height, reserved, offsets, frames.
struct StripBytes
{
    // The frame count, width, height and reserved word come first, then one more offset than there
    // are frames; frame i runs from offset i to offset i+1, counted from the start of the frame
    // data.
    std::vector<juce::uint32> words;
    juce::MemoryBlock frames;

    juce::MemoryBlock bytes() const
    {
        juce::MemoryOutputStream out;
        out.write("VKF1", 4);
        for (const auto word : words)
            out.writeInt((int)word);
        out << frames;
        return out.getMemoryBlock();
    }
};

StripBytes twoFrames()
{
    const auto red = jpegOf(juce::Colours::red);
    const auto blue = jpegOf(juce::Colours::blue);
    StripBytes strip;
    // The three offsets 0, red's size and red's plus blue's size bound two frames that lie end to
    // end.
    strip.words = {
        2, 8, 6, 0, 0, (juce::uint32)red.getSize(), (juce::uint32)(red.getSize() + blue.getSize())};
    strip.frames.append(red.getData(), red.getSize());
    strip.frames.append(blue.getData(), blue.getSize());
    return strip;
}

std::optional<AssetStore::StripVariant> read(const juce::MemoryBlock& bytes)
{
    // The scale of 2 only passes through; IndexesAConsistentStrip reads it back.
    return solk::assets::readFilmStrip(static_cast<const char*>(bytes.getData()), (int)bytes.getSize(), 2);
}

juce::Image decode(const AssetStore::StripVariant& strip, int index)
{
    const auto frame = solk::assets::frameBytes(strip, index);
    // A frame that frameBytes refuses gives an empty image, with no decoding attempted.
    return frame.data == nullptr ? juce::Image() : juce::ImageFileFormat::loadFrom(frame.data, frame.size);
}
} // namespace

TEST(FilmStrip, IndexesAConsistentStrip)
{
    const auto bytes = twoFrames().bytes();
    const auto strip = read(bytes);
    ASSERT_TRUE(strip.has_value());
    EXPECT_EQ(strip->scale, 2);
    EXPECT_EQ(strip->frameCount, 2);
    EXPECT_EQ(strip->width, 8);
    EXPECT_EQ(strip->height, 6);
    // Frame data starts after 4 magic bytes, four header words and three offsets: 4 + 16 + 12 =
    // 32.
    EXPECT_EQ(strip->frameData, static_cast<const juce::uint8*>(bytes.getData()) + 32);
    EXPECT_EQ(strip->dataSize, bytes.getSize() - 32);

    // JPEG is lossy, so the centre pixel is only expected to be mostly red or mostly blue, not
    // pure.
    EXPECT_GT(decode(*strip, 0).getPixelAt(4, 3).getRed(), 200);
    EXPECT_GT(decode(*strip, 1).getPixelAt(4, 3).getBlue(), 200);
    // Index 2 is one past the frame count, so no bytes come back.
    EXPECT_EQ(solk::assets::frameBytes(*strip, 2).data, nullptr);
}

TEST(FilmStrip, SkipsBytesThatAreNoConsistentStrip)
{
    // Each case spoils one word of an otherwise good strip; words[6] is the last offset, and
    // adding 1 ends the table one byte past the frames.
    const struct
    {
        const char* fault;
        std::function<void(StripBytes&)> spoil;
    } cases[] = {
        {"no frames", [](StripBytes& s) { s.words[0] = 0; }},
        {"zero width", [](StripBytes& s) { s.words[1] = 0; }},
        {"offset table past the end", [](StripBytes& s) { s.words[0] = 100000; }},
        {"offset table size wraps", [](StripBytes& s) { s.words[0] = 0xffffffffu; }},
        {"last offset past the data", [](StripBytes& s) { s.words[6] += 1; }},
    };
    for (const auto& c : cases)
    {
        auto strip = twoFrames();
        c.spoil(strip);
        EXPECT_FALSE(read(strip.bytes()).has_value()) << c.fault;
    }

    auto wrongMagic = twoFrames().bytes();
    // Byte 3 is the magic's '1'.
    static_cast<char*>(wrongMagic.getData())[3] = '2';
    EXPECT_FALSE(read(wrongMagic).has_value()) << "magic";
    const auto bytes = twoFrames().bytes();
    // The header is 20 bytes, four of magic and four words, so 19 is one byte short.
    EXPECT_FALSE(solk::assets::readFilmStrip(static_cast<const char*>(bytes.getData()), 19, 1).has_value())
        << "shorter than the header";
    EXPECT_FALSE(solk::assets::readFilmStrip(nullptr, 0, 1).has_value());
}

TEST(FilmStrip, AFrameOutsideItsDataIsNotRead)
{
    // Only the table's last entry is checked when indexing; a middle entry past it must not be followed.
    auto strip = twoFrames();
    // words[5] ends frame 0 and starts frame 1, so moving it past the data spoils both frames
    // while the last offset still passes.
    strip.words[5] = strip.words[6] + 1000;
    const auto bytes = strip.bytes();
    const auto variant = read(bytes);
    ASSERT_TRUE(variant.has_value());
    EXPECT_EQ(solk::assets::frameBytes(*variant, 0).data, nullptr);
    EXPECT_EQ(solk::assets::frameBytes(*variant, 1).data, nullptr);
}

TEST(AssetFileName, OnlyScaledPicturesAndStripsAreVariants)
{
    const struct
    {
        const char* fileName;
        const char* name;
        int scale;
        const char* extension;
    } variants[] = {{"panel@2x.jpg", "panel", 2, "jpg"},
                    {"k_clean_on@3x.PNG", "k_clean_on", 3, "png"},
                    {"input@1x.vkf", "input", 1, "vkf"},
                    {"odd.name@1x.png", "odd.name", 1, "png"}};
    // The extension is lowered (PNG becomes png), and dots before the "@" stay in the name.
    for (const auto& v : variants)
    {
        const auto parts = solk::assets::parseAssetFileName(v.fileName);
        ASSERT_TRUE(parts.has_value()) << v.fileName;
        EXPECT_EQ(parts->name, v.name);
        EXPECT_EQ(parts->scale, v.scale);
        EXPECT_EQ(parts->extension, v.extension);
    }

    // Rejected are names without "@Nx", an unknown extension, a malformed scale such as x2, 2y or
    // ax, and an empty name.
    for (const char* other : {"layout.json", "orbel-horizontal-reversed.svg", "panel.jpg", "panel@2x.gif",
                              "panel@x2.png", "panel@2y.png", "panel@ax.png", "@2x"})
        EXPECT_FALSE(solk::assets::parseAssetFileName(other).has_value()) << other;
}

TEST(ResampleImage, AveragesBlocksThenDrawsToTheExactSize)
{
    juce::Image source(juce::Image::ARGB, 4, 2, false);
    const juce::uint8 reds[2][4] = {{10, 20, 200, 201}, {30, 41, 202, 203}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            source.setPixelAt(x, y, juce::Colour(reds[y][x], 0, 0));

    // Halving averages each 2x2 block with rounding: (10+20+30+41+2)>>2 = 103>>2 = 25, and
    // (200+201+202+203+2)>>2 = 202.
    const auto halved = resampleImage(source, 2, 1);
    ASSERT_EQ(halved.getBounds(), juce::Rectangle<int>(2, 1));
    EXPECT_EQ(halved.getPixelAt(0, 0).getRed(), (10 + 20 + 30 + 41 + 2) >> 2);
    EXPECT_EQ(halved.getPixelAt(1, 0).getRed(), (200 + 201 + 202 + 203 + 2) >> 2);
    EXPECT_EQ(halved.getPixelAt(1, 0).getAlpha(), 255);

    // Three is no whole divisor of the width of 4, yet the result is still exactly 3x2.
    EXPECT_EQ(resampleImage(source, 3, 2).getBounds(), juce::Rectangle<int>(3, 2));
    // A size of zero yields a 1x1 image.
    EXPECT_EQ(resampleImage(source, 0, 0).getBounds(), juce::Rectangle<int>(1, 1));
}
