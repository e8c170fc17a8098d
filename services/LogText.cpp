/*
 * Rewrites a message from its UTF-8 bytes, one character at a time. Each character's bytes are
 * copied unchanged unless escapeFor gives it an escape.
 */
#include "services/LogText.h"

#include "services/Utf8Bytes.h"

#include <string>

namespace orbel
{
namespace
{
std::string hexDigits(juce::uint32 value, int digits)
{
    return juce::String::toHexString((juce::int64)value).paddedLeft('0', digits).toStdString();
}

// Empty for a character that is written as it is.
std::string escapeFor(juce::juce_wchar c)
{
    switch (c)
    {
    case '\\':
        return "\\\\";
    case '\t':
        return "\\t";
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    default:
        break;
    }
    if (c < 0x20 || c == 0x7f)
        return "\\x" + hexDigits((juce::uint32)c, 2);
    if ((c >= 0x80 && c < 0xa0) || c == 0x2028 || c == 0x2029)
        return "\\u" + hexDigits((juce::uint32)c, 4);
    return {};
}
} // namespace

juce::String logText(const juce::String& message)
{
    auto bytes = utf8BytesOf(message);
    std::string text;
    text.reserve(bytes.size());
    while (!bytes.empty())
    {
        const auto next = firstUtf8Character(bytes);
        // A byte sequence that is not a character is treated as U+FFFD, which has no escape, so
        // its bytes are copied as they came.
        if (const auto escape = escapeFor(next.character.value_or(0xfffd)); !escape.empty())
            text += escape;
        else
            text.append(bytes.substr(0, next.length));
        bytes.remove_prefix(next.length);
    }
    return stringOfBytes(text);
}

} // namespace orbel
