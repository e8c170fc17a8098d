/*
 * Scans JSON text once, counting bracket depth outside strings, so that the framework's recursive
 * parser is only called on text whose nesting is bounded and balanced.
 */
#include "services/JsonTextCheck.h"

namespace orbel
{

namespace
{
// p is just past an opening quote: moves p past the closing one; false when the text ends first.
bool skipString(juce::String::CharPointerType& p, juce::juce_wchar quote)
{
    while (!p.isEmpty())
    {
        const auto c = p.getAndAdvance();
        if (c == quote)
            return true;
        if (c == '\\')
        {
            if (p.isEmpty())
                return false;
            // The escaped character is skipped whole, so \" does not end the string, and a doubled
            // backslash before a quote lets that quote end it.
            ++p;
        }
    }
    return false;
}
} // namespace

bool isBoundedJsonText(const juce::String& text, int maxDepth)
{
    int depth = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c == '"' || c == '\'')
        {
            if (!skipString(p, c))
                return false;
        }
        else if (c == '[' || c == '{')
        {
            if (++depth > maxDepth)
                return false;
        }
        else if ((c == ']' || c == '}') && --depth < 0)
        {
            return false;
        }
    }
    return depth == 0;
}

juce::var parseBoundedJson(const juce::String& text, int maxDepth)
{
    if (!isBoundedJsonText(text, maxDepth))
        return {};
    return juce::JSON::parse(text);
}

} // namespace orbel
