#include "editor/TypedValue.h"

#include <cmath>

namespace solk::ui
{
namespace
{
// The framework reads a text without a leading number as 0, so such a text must never reach it.
bool beginsWithNumber(const juce::String& text)
{
    auto p = text.getCharPointer();
    if (*p == '+' || *p == '-')
        ++p;
    if (*p == '.')
        ++p;
    return juce::CharacterFunctions::isDigit(*p);
}
} // namespace

std::optional<float> typedValue(const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    const auto trimmed = text.trim();
    const auto names = parameter.getAllValueStrings();
    if (!names.isEmpty())
    {
        const int index = names.indexOf(trimmed, true);
        if (index < 0)
            return std::nullopt;
        return parameter.getValueForText(names[index]);
    }
    if (!beginsWithNumber(trimmed))
        return std::nullopt;
    const float value = parameter.getValueForText(trimmed);
    if (!std::isfinite(value))
        return std::nullopt;
    return juce::jlimit(0.0f, 1.0f, value);
}
} // namespace solk::ui
