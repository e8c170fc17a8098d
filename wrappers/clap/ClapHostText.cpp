/*
 * Checks host-supplied C strings byte by byte as UTF-8 before any of them becomes a juce::String,
 * and builds the log's host description from the name and version that pass. Each lead byte
 * decides how many continuation bytes follow and the smallest code point that length may carry,
 * which is how overlong forms are rejected.
 */
#include "wrappers/clap/ClapHostText.h"

#include <cstdint>

namespace solkclap
{
namespace
{
// A part longer than this many characters is cut before it is trimmed.
constexpr int kMaxHostTextLength = 64;

struct Sequence
{
    int continuationBytes;
    std::uint32_t leadBits;
    std::uint32_t smallest;
};

std::optional<Sequence> sequenceStartingWith(unsigned char lead)
{
    if ((lead & 0xE0u) == 0xC0u)
        return Sequence{1, lead & 0x1Fu, 0x80u};
    if ((lead & 0xF0u) == 0xE0u)
        return Sequence{2, lead & 0x0Fu, 0x800u};
    if ((lead & 0xF8u) == 0xF0u)
        return Sequence{3, lead & 0x07u, 0x10000u};
    return std::nullopt;
}

bool isCharacter(std::uint32_t codePoint, std::uint32_t smallest)
{
    return codePoint >= smallest && codePoint <= 0x10FFFFu && (codePoint < 0xD800u || codePoint > 0xDFFFu);
}

// Steps over one well-formed character; false when the bytes at p are not one.
bool skipCharacter(const unsigned char*& p)
{
    if (*p < 0x80u)
    {
        ++p;
        return true;
    }
    const auto sequence = sequenceStartingWith(*p++);
    if (!sequence)
        return false;
    std::uint32_t codePoint = sequence->leadBits;
    for (int i = 0; i < sequence->continuationBytes; ++i, ++p)
    {
        if ((*p & 0xC0u) != 0x80u) // also stops at the terminating zero
            return false;
        codePoint = (codePoint << 6) | (*p & 0x3Fu);
    }
    // Example: the bytes C1 81 give lead bits 1 and code point 0x41, below the two-byte minimum
    // 0x80, so this overlong form is refused.
    return isCharacter(codePoint, sequence->smallest);
}
} // namespace

std::optional<juce::String> textFromHost(const char* utf8)
{
    if (utf8 == nullptr)
        return std::nullopt;
    const auto* start = reinterpret_cast<const unsigned char*>(utf8);
    const auto* p = start;
    while (*p != 0)
        if (!skipCharacter(p))
            return std::nullopt;
    // p now points at the terminating zero, so the length passed is the whole validated byte
    // count.
    return juce::String::fromUTF8(utf8, static_cast<int>(p - start));
}

juce::String hostDescription(const clapabi::Host& host)
{
    juce::StringArray parts;
    for (const char* text : {host.name, host.version})
        if (const auto part = textFromHost(text))
            parts.add(part->substring(0, kMaxHostTextLength).trim());
    parts.removeEmptyStrings();
    return parts.joinIntoString(" ");
}
} // namespace solkclap
