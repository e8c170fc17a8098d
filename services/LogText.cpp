#include "services/LogText.h"

namespace orbel
{
namespace
{
juce::String hexDigits(juce::juce_wchar c, int digits)
{
    return juce::String::toHexString((int)c).paddedLeft('0', digits);
}

// Empty for a character that is written as it is.
juce::String escapeFor(juce::juce_wchar c)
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
        return "\\x" + hexDigits(c, 2);
    if ((c >= 0x80 && c < 0xa0) || c == 0x2028 || c == 0x2029)
        return "\\u" + hexDigits(c, 4);
    return {};
}
} // namespace

juce::String logText(const juce::String& message)
{
    juce::String text;
    text.preallocateBytes(message.getNumBytesAsUTF8());
    for (auto p = message.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        const auto escape = escapeFor(c);
        if (escape.isEmpty())
            text += c;
        else
            text += escape;
    }
    return text;
}

} // namespace orbel
