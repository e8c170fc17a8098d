#include "services/SettingsEscapes.h"

#include <cstring>
#include <string>

namespace orbel::settings
{
namespace
{
const char* const hexDigits = "0123456789abcdef";

// The length of the character that starts at text[0] when it is well-formed UTF-8 of a character XML 1.0
// allows, else 0. text ends at end.
size_t xmlCharacterAt(const unsigned char* text, const unsigned char* end)
{
    const auto available = static_cast<size_t>(end - text);
    const unsigned char lead = text[0];
    const auto continuation = [&](size_t i, unsigned char low = 0x80, unsigned char high = 0xbf)
    { return i < available && text[i] >= low && text[i] <= high; };

    if (lead < 0x80)
        return (lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r') ? 1 : 0;
    if (lead >= 0xc2 && lead <= 0xdf)
        return continuation(1) ? 2 : 0;
    if (lead >= 0xe0 && lead <= 0xef)
    {
        const unsigned char low = lead == 0xe0 ? 0xa0 : 0x80;
        const unsigned char high = lead == 0xed ? 0x9f : 0xbf; // no surrogates
        if (!continuation(1, low, high) || !continuation(2))
            return 0;
        const bool nonCharacter = lead == 0xef && text[1] == 0xbf && text[2] >= 0xbe; // U+FFFE, U+FFFF
        return nonCharacter ? 0 : 3;
    }
    if (lead >= 0xf0 && lead <= 0xf4)
    {
        const unsigned char low = lead == 0xf0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xf4 ? 0x8f : 0xbf; // nothing past U+10FFFF
        return continuation(1, low, high) && continuation(2) && continuation(3) ? 4 : 0;
    }
    return 0;
}

const unsigned char* bytesOf(const juce::String& text)
{
    return reinterpret_cast<const unsigned char*>(text.toRawUTF8());
}

// The string's own bytes: the framework's byte count decodes them, which for bytes that are no UTF-8 gives
// another number.
size_t byteCount(const juce::String& text)
{
    return std::strlen(text.toRawUTF8());
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

juce::String fromBytes(const std::string& bytes)
{
    // Copied as they are: the framework's other ways in re-encode bytes that are no UTF-8.
    return juce::String::fromUTF8(bytes.data(), static_cast<int>(bytes.size()));
}
} // namespace

bool needsEscapes(const juce::String& text)
{
    const auto* p = bytesOf(text);
    const auto* end = p + byteCount(text);
    while (p < end)
    {
        const auto length = xmlCharacterAt(p, end);
        if (length == 0)
            return true;
        p += length;
    }
    return false;
}

juce::String withEscapes(const juce::String& text)
{
    const auto* p = bytesOf(text);
    const auto* end = p + byteCount(text);
    std::string escaped;
    escaped.reserve(static_cast<size_t>(end - p) + 16);
    while (p < end)
    {
        if (*p == '\\')
        {
            escaped += "\\\\";
            ++p;
        }
        else if (const auto length = xmlCharacterAt(p, end); length > 0)
        {
            escaped.append(reinterpret_cast<const char*>(p), length);
            p += length;
        }
        else
        {
            escaped += "\\x";
            escaped += hexDigits[*p >> 4];
            escaped += hexDigits[*p & 0xf];
            ++p;
        }
    }
    return fromBytes(escaped);
}

juce::String withoutEscapes(const juce::String& text)
{
    const char* p = text.toRawUTF8();
    const char* const end = p + byteCount(text);
    std::string bytes;
    bytes.reserve(static_cast<size_t>(end - p));
    while (p < end)
    {
        if (*p == '\\' && end - p >= 2 && p[1] == '\\')
        {
            bytes += '\\';
            p += 2;
            continue;
        }
        if (*p == '\\' && end - p >= 4 && p[1] == 'x')
        {
            const int high = hexValue(p[2]), low = hexValue(p[3]);
            if (high >= 0 && low >= 0 && (high | low) != 0) // a zero byte would end the string
            {
                bytes += static_cast<char>(high * 16 + low);
                p += 4;
                continue;
            }
        }
        bytes += *p++;
    }
    return fromBytes(bytes);
}

bool sameBytes(const juce::String& a, const juce::String& b)
{
    return std::strcmp(a.toRawUTF8(), b.toRawUTF8()) == 0;
}

} // namespace orbel::settings
