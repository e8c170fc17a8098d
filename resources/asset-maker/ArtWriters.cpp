#include "ArtWriters.h"

namespace art
{
namespace
{
constexpr float stillQuality = 0.92f;

void replaceWith(const juce::MemoryBlock& bytes, const juce::File& file)
{
    if (!file.replaceWithData(bytes.getData(), bytes.getSize()))
    {
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
        std::exit(1);
    }
}

void appendWord(juce::MemoryOutputStream& out, juce::uint32 value)
{
    out.writeInt((int)value); // little-endian
}
} // namespace

juce::MemoryBlock jpegBytes(const juce::Image& image, float quality)
{
    juce::MemoryOutputStream out;
    juce::JPEGImageFormat format;
    format.setQuality(quality);
    format.writeImageToStream(image, out);
    return out.getMemoryBlock();
}

juce::MemoryBlock frameJpeg(const juce::Image& image, int scale)
{
    // The finer the picture, the smaller each pixel on screen and the less its JPEG noise shows.
    constexpr float quality[] = {0.0f, 0.76f, 0.62f, 0.5f};
    return jpegBytes(image, quality[scale]);
}

// The still is the background of every crop and frame; it is kept finer so that their edges do not show.
void writeStillJpeg(const juce::Image& image, const juce::File& file)
{
    replaceWith(jpegBytes(image, stillQuality), file);
}

void writePng(const juce::Image& image, const juce::File& file)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream(image, out);
    replaceWith(out.getMemoryBlock(), file);
}

void writeFilmStrip(const std::vector<juce::MemoryBlock>& frames, int width, int height,
                    const juce::File& file)
{
    juce::MemoryOutputStream out;
    out.write("VKF1", 4);
    appendWord(out, (juce::uint32)frames.size());
    appendWord(out, (juce::uint32)width);
    appendWord(out, (juce::uint32)height);
    appendWord(out, 0);
    juce::uint32 offset = 0;
    appendWord(out, offset);
    for (const auto& frame : frames)
        appendWord(out, offset += (juce::uint32)frame.getSize());
    for (const auto& frame : frames)
        out.write(frame.getData(), frame.getSize());
    replaceWith(out.getMemoryBlock(), file);
}

void writeText(const juce::String& text, const juce::File& file)
{
    const auto utf8 = text.toStdString();
    replaceWith(juce::MemoryBlock(utf8.data(), utf8.size()), file);
}
} // namespace art
