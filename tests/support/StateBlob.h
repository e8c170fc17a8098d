/*
 * Builds and reads the framing of the plug-in's state: a 32-bit magic number, a 32-bit byte
 * length, the XML as UTF-8 and one zero byte. xmlOf strips the framing, blobOf and blobOfBytes add
 * it, and stateWith and freshState give XML to put inside.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <string>

// The plug-in's host state blob: magic number, text length, XML text and a terminating zero.
namespace stateblob
{
inline juce::String xmlOf(const juce::MemoryBlock& blob)
{
    // Anything shorter than the 8-byte header and the terminator yields an empty string.
    if (blob.getSize() < 9)
        return {};
    // The stored length is not read: the text is everything between the header and the last byte,
    // e.g. 11 bytes of a 20-byte blob.
    return juce::String::fromUTF8(static_cast<const char*>(blob.getData()) + 8,
                                  static_cast<int>(blob.getSize()) - 9);
}

inline juce::MemoryBlock blobOf(const juce::String& xml)
{
    juce::MemoryBlock blob;
    juce::MemoryOutputStream out(blob, false);
    // JUCE writes the int little-endian.
    out.writeInt(0x21324356);
    // The length counts UTF-8 bytes, not characters, so "é" adds 2.
    out.writeInt(static_cast<int>(xml.getNumBytesAsUTF8()));
    out << xml;
    // The terminator that xmlOf drops.
    out.writeByte(0);
    out.flush();
    return blob;
}

// The same framing around bytes that need not be valid UTF-8.
inline juce::MemoryBlock blobOfBytes(const std::string& text)
{
    juce::MemoryBlock blob;
    juce::MemoryOutputStream out(blob, false);
    out.writeInt(0x21324356);
    // The length is the std::string's byte count, whatever the bytes are.
    out.writeInt(static_cast<int>(text.size()));
    out.write(text.data(), text.size());
    out.writeByte(0);
    out.flush();
    return blob;
}

inline juce::String stateWith(const juce::String& attributes, const juce::String& children)
{
    // Attributes follow a space, so empty attributes leave "stateVersion=\"1\" >"; the empty MIDI
    // element always comes after the children.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SOLK stateVersion=\"1\" " + attributes + ">" +
           children + "<MIDI/></SOLK>";
}

// What a fresh instance saves.
constexpr const char* freshState =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <SOLK stateVersion=\"1\" presetName=\"Init\" "
    "presetBank=\"factory\"><PARAM id=\"input\" value=\"5.0\"/><PARAM id=\"ratio\" value=\"1.0\"/>"
    "<PARAM id=\"punch\" value=\"50.0\"/><PARAM id=\"release\" value=\"50.0\"/><PARAM id=\"output\" "
    "value=\"0.0\"/><PARAM id=\"mix\" value=\"100.0\"/><PARAM id=\"colour\" value=\"1.0\"/><PARAM "
    "id=\"autogain\" value=\"1.0\"/><PARAM id=\"schpf\" value=\"3.0\"/><PARAM id=\"scsource\" value=\"0.0\"/>"
    "<PARAM id=\"stmode\" value=\"0.0\"/><PARAM id=\"os\" value=\"1.0\"/><PARAM id=\"bypass\" value=\"0.0\"/>"
    "<PARAM id=\"delta\" value=\"0.0\"/><PARAM id=\"sclisten\" value=\"0.0\"/><MIDI/></SOLK>";
} // namespace stateblob
