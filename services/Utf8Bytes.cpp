/*
 * Decodes UTF-8 one character at a time and converts between framework strings and raw bytes.
 * firstUtf8Character checks a lead byte against the forms table, then each following byte, and
 * isWellFormedUtf8 walks a whole byte run with it.
 */
#include "services/Utf8Bytes.h"

#include <cstring>
#include <string>

namespace orbel
{

namespace
{
// A lead byte, how many bytes its character takes and the range of the byte after it: the second byte's
// range is what rules out overlong forms, surrogates and values past U+10FFFF. Every later byte lies in
// 0x80..0xbf.
struct Form
{
    unsigned char firstLead, lastLead;
    std::size_t length;
    unsigned char secondLow, secondHigh;
};

constexpr Form multiByteForms[] = {
    {0xc2, 0xdf, 2, 0x80, 0xbf}, {0xe0, 0xe0, 3, 0xa0, 0xbf}, {0xe1, 0xec, 3, 0x80, 0xbf},
    {0xed, 0xed, 3, 0x80, 0x9f}, {0xee, 0xef, 3, 0x80, 0xbf}, {0xf0, 0xf0, 4, 0x90, 0xbf},
    {0xf1, 0xf3, 4, 0x80, 0xbf}, {0xf4, 0xf4, 4, 0x80, 0x8f},
};

// Returns null for a byte that leads no multi-byte form, such as a lone continuation byte.
const Form* formLedBy(unsigned char lead)
{
    for (const auto& form : multiByteForms)
        if (lead >= form.firstLead && lead <= form.lastLead)
            return &form;
    return nullptr;
}

bool isContinuation(unsigned char byte, unsigned char low = 0x80, unsigned char high = 0xbf)
{
    return byte >= low && byte <= high;
}
} // namespace

std::string_view utf8BytesOf(const juce::String& text)
{
    const char* bytes = text.toRawUTF8();
    // strlen stops at the first NUL, so the view ends there.
    return {bytes, std::strlen(bytes)};
}

juce::String stringOfBytes(std::string_view bytes)
{
    return juce::String::fromUTF8(bytes.data(), static_cast<int>(bytes.size()));
}

Utf8Character firstUtf8Character(std::string_view bytes)
{
    // bytes must not be empty, because bytes[0] is read without a check.
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80)
        return {static_cast<juce::juce_wchar>(lead), 1};

    const auto* form = formLedBy(lead);
    // A sequence cut short by the end of the bytes counts as one bad byte.
    if (form == nullptr || bytes.size() < form->length)
        return {std::nullopt, 1};

    // The mask keeps the lead's payload bits: for length 2, 0x7f >> 2 = 0x1f keeps five.
    auto value = static_cast<juce::uint32>(lead & (0x7fu >> form->length));
    for (std::size_t i = 1; i < form->length; ++i)
    {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        const bool fits =
            i == 1 ? isContinuation(byte, form->secondLow, form->secondHigh) : isContinuation(byte);
        if (!fits)
            return {std::nullopt, 1};
        // For 0xc3 0xa9: 0xc3 & 0x1f = 0x03, then (0x03 << 6) | 0x29 = 0xe9.
        value = value << 6 | (byte & 0x3fu);
    }
    return {static_cast<juce::juce_wchar>(value), form->length};
}

bool isWellFormedUtf8(std::string_view bytes)
{
    while (!bytes.empty())
    {
        const auto next = firstUtf8Character(bytes);
        if (!next.character)
            return false;
        bytes.remove_prefix(next.length);
    }
    return true;
}

} // namespace orbel
