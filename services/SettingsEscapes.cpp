/*
 * Converts text to and from the escaped form that settings attributes use. withEscapes walks the
 * UTF-8 bytes, keeping characters that XML 1.0 allows and turning each backslash, and each byte of
 * any other character, into an escape. bytesWithoutEscapes reverses this, and needsEscapes reports
 * whether any disallowed character occurs.
 */
#include "services/SettingsEscapes.h"

#include "services/Utf8Bytes.h"

#include <string>

namespace orbel::settings
{
namespace
{
const char* const hexDigits = "0123456789abcdef";

// The length of the character that starts the bytes when it is well-formed UTF-8 of a character XML 1.0
// allows, else 0.
size_t xmlCharacterAt(std::string_view bytes)
{
    const auto next = firstUtf8Character(bytes);
    if (!next.character)
        return 0;
    const auto c = *next.character;
    // Surrogates, U+FFFE, U+FFFF and control characters other than tab, LF and CR fall outside
    // these ranges, so they are rejected.
    const bool allowed = c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c <= 0xd7ff) ||
                         (c >= 0xe000 && c <= 0xfffd) || c >= 0x10000;
    return allowed ? next.length : 0;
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
} // namespace

bool needsEscapes(const juce::String& text)
{
    // A backslash alone needs no escape here: only attributes named as escaped are read back
    // through bytesWithoutEscapes.
    for (auto bytes = utf8BytesOf(text); !bytes.empty();)
    {
        const auto length = xmlCharacterAt(bytes);
        if (length == 0)
            return true;
        bytes.remove_prefix(length);
    }
    return false;
}

juce::String withEscapes(const juce::String& text)
{
    auto bytes = utf8BytesOf(text);
    std::string escaped;
    escaped.reserve(bytes.size() + 16);
    while (!bytes.empty())
    {
        const auto byte = static_cast<unsigned char>(bytes[0]);
        auto length = xmlCharacterAt(bytes);
        // The backslash test comes before the length test, so a backslash is doubled even though
        // XML allows it: "a\b" becomes "a\\b".
        if (byte == '\\')
            escaped += "\\\\";
        else if (length > 0)
            escaped.append(bytes.substr(0, length));
        else
            escaped.append({'\\', 'x', hexDigits[byte >> 4], hexDigits[byte & 0xf]});
        bytes.remove_prefix(length > 0 ? length : 1);
    }
    return stringOfBytes(escaped);
}

std::string bytesWithoutEscapes(const juce::String& text)
{
    auto escaped = utf8BytesOf(text);
    std::string bytes;
    bytes.reserve(escaped.size());
    while (!escaped.empty())
    {
        if (escaped.substr(0, 2) == "\\\\")
        {
            bytes += '\\';
            escaped.remove_prefix(2);
            continue;
        }
        if (escaped.size() >= 4 && escaped.substr(0, 2) == "\\x")
        {
            const int high = hexValue(escaped[2]), low = hexValue(escaped[3]);
            if (high >= 0 && low >= 0 && (high | low) != 0) // a zero byte would end the string
            {
                bytes += static_cast<char>(high * 16 + low);
                escaped.remove_prefix(4);
                continue;
            }
        }
        // A backslash that starts no escape, or a \x without two hex digits, is copied through
        // unchanged.
        bytes += escaped[0];
        escaped.remove_prefix(1);
    }
    return bytes;
}

} // namespace orbel::settings
