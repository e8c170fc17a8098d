#include "processor/ParameterTextToValue.h"

#include "processor/ParameterIds.h"
#include "processor/ParameterText.h"
#include "services/Utf8Bytes.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace marqen
{

namespace
{
struct TypedNumber
{
    double number;
    juce::String unit;
};

// Enough significant digits for any float; digits past these change nothing a parameter can hold.
constexpr int keptDigits = 20;
// Beyond this a power of ten only says "infinitely large" or "zero".
constexpr long long largestPower = 999;
// A typed exponent is kept below this, far beyond any count of digits a text can hold, so that it can still
// cancel against the digits' own power without overflowing.
constexpr long long largestExponent = 1'000'000'000'000'000LL;

// The text's bytes, read by index and never past their end.
using Bytes = std::string_view;

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A typed decimal number read digit by digit, so that no length of text can mislead the conversion:
// value = 0.significant x 10^power.
struct Decimal
{
    bool negative = false;
    juce::String significant;
    int keptCount = 0;
    long long digitCount = 0;
    long long power = 0;

    void readDigit(char c, bool afterPoint)
    {
        ++digitCount;
        const bool leadingZero = c == '0' && keptCount == 0;
        if (!leadingZero && keptCount < keptDigits)
        {
            significant += c;
            ++keptCount;
        }
        if (!afterPoint && !leadingZero)
            ++power;
        if (afterPoint && leadingZero)
            --power;
    }

    double value() const
    {
        if (keptCount == 0)
            return negative ? -0.0 : 0.0;
        const auto shown = juce::jlimit(-largestPower, largestPower, power);
        return juce::String((negative ? "-0." : "0.") + significant + "e" + juce::String(shown))
            .getDoubleValue();
    }
};

// The byte at an index, or a zero byte past the end.
char byteAt(Bytes text, std::size_t index)
{
    return index < text.size() ? text[index] : '\0';
}

void readMantissa(Bytes text, std::size_t& at, Decimal& decimal)
{
    bool afterPoint = false;
    for (;; ++at)
    {
        const char c = byteAt(text, at);
        if (isAsciiDigit(c))
            decimal.readDigit(c, afterPoint);
        else if ((c == '.' || c == ',') && !afterPoint)
            afterPoint = true;
        else
            return;
    }
}

// The exponent after an 'e', when digits follow it (with an optional sign).
void readExponent(Bytes text, std::size_t& at, Decimal& decimal)
{
    if (byteAt(text, at) != 'e' && byteAt(text, at) != 'E')
        return;
    auto next = at + 1;
    const bool negative = byteAt(text, next) == '-';
    if (byteAt(text, next) == '+' || byteAt(text, next) == '-')
        ++next;
    if (!isAsciiDigit(byteAt(text, next)))
        return;
    long long exponent = 0;
    for (; isAsciiDigit(byteAt(text, next)); ++next)
        exponent =
            std::min(largestExponent, exponent * 10 + static_cast<long long>(byteAt(text, next) - '0'));
    decimal.power += negative ? -exponent : exponent;
    at = next;
}

bool isWhitespace(const orbel::Utf8Character& c)
{
    return c.character && juce::CharacterFunctions::isWhitespace(*c.character);
}

// Where the white space that starts at an index ends.
std::size_t afterWhitespace(Bytes text, std::size_t at)
{
    while (at < text.size())
    {
        const auto next = orbel::firstUtf8Character(text.substr(at));
        if (!isWhitespace(next))
            break;
        at += next.length;
    }
    return at;
}

// The text without white space at either end.
Bytes trimmed(Bytes text)
{
    const auto start = afterWhitespace(text, 0);
    auto end = start;
    for (auto at = start; at < text.size();)
    {
        const auto next = orbel::firstUtf8Character(text.substr(at));
        at += next.length;
        if (!isWhitespace(next))
            end = at;
    }
    return text.substr(start, end - start);
}

// The number a text starts with, in the grammar a user types (a decimal comma reads as a point), and what
// follows it after optional space. Nothing when the text does not start with such a number.
std::optional<TypedNumber> splitNumberAndUnit(Bytes text)
{
    std::size_t at = 0;
    Decimal decimal;
    decimal.negative = byteAt(text, at) == '-';
    if (byteAt(text, at) == '+' || byteAt(text, at) == '-')
        ++at;
    readMantissa(text, at, decimal);
    if (decimal.digitCount == 0)
        return std::nullopt;
    readExponent(text, at, decimal);
    at = afterWhitespace(text, at);

    const double value = decimal.value();
    if (!std::isfinite(value))
        return std::nullopt;
    return TypedNumber{value, orbel::stringOfBytes(text.substr(at))};
}

// The release knob's values are positions, but it shows milliseconds: a bare number, "ms" and "s" are
// times, and "%" names the position itself.
std::optional<double> releasePosition(const TypedNumber& typed)
{
    if (typed.unit.isEmpty() || typed.unit.equalsIgnoreCase("ms"))
        return releaseMsToPosition(static_cast<float>(typed.number));
    if (typed.unit.equalsIgnoreCase("s"))
        return releaseMsToPosition(static_cast<float>(typed.number * 1000.0));
    if (typed.unit == "%")
        return typed.number;
    return std::nullopt;
}

// Any other parameter's unit is its label; where that is "ms", seconds are read too.
std::optional<double> plainInLabelUnit(const juce::RangedAudioParameter& parameter, const TypedNumber& typed)
{
    const auto label = parameter.getLabel();
    if (typed.unit.isEmpty() || typed.unit.equalsIgnoreCase(label))
        return typed.number;
    if (label == "ms" && typed.unit.equalsIgnoreCase("s"))
        return typed.number * 1000.0;
    return std::nullopt;
}

std::optional<float> plainValueForNumber(const juce::RangedAudioParameter& parameter, Bytes text)
{
    const auto typed = splitNumberAndUnit(text);
    if (!typed)
        return std::nullopt;
    const auto plain = parameter.getParameterID() == ids::release ? releasePosition(*typed)
                                                                  : plainInLabelUnit(parameter, *typed);
    if (!plain)
        return std::nullopt;
    const auto& range = parameter.getNormalisableRange();
    return static_cast<float>(juce::jlimit<double>(range.start, range.end, *plain));
}

// The names of a choice's or a switch's values, in value order; none for a continuous parameter.
juce::StringArray valueNames(const juce::RangedAudioParameter& parameter)
{
    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*>(&parameter))
        return choice->choices;
    if (parameter.isBoolean())
        return {parameter.getText(0.0f, 1024), parameter.getText(1.0f, 1024)};
    return {};
}
} // namespace

std::optional<float> plainValueForText(const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    // No value is spelled with bytes that are not UTF-8, whatever a lenient decoder would make of them.
    const auto bytes = orbel::utf8BytesOf(text);
    if (!orbel::isWellFormedUtf8(bytes))
        return std::nullopt;
    const auto typed = trimmed(bytes);
    const auto names = valueNames(parameter);
    if (names.isEmpty())
        return plainValueForNumber(parameter, typed);
    const int index = names.indexOf(orbel::stringOfBytes(typed), true);
    if (index < 0)
        return std::nullopt;
    return static_cast<float>(index);
}

std::optional<float> normalisedValueForText(const juce::RangedAudioParameter& parameter,
                                            const juce::String& text)
{
    if (const auto plain = plainValueForText(parameter, text))
        return parameter.convertTo0to1(*plain);
    return std::nullopt;
}

} // namespace marqen
