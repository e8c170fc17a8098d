#include "processor/ParameterTextToValue.h"

#include "processor/ParameterIds.h"
#include "processor/ParameterText.h"

#include <algorithm>
#include <cmath>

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

bool isAsciiDigit(juce::juce_wchar c)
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

    void readDigit(juce::juce_wchar c, bool afterPoint)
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

void readMantissa(juce::String::CharPointerType& p, Decimal& decimal)
{
    bool afterPoint = false;
    for (;; ++p)
    {
        if (isAsciiDigit(*p))
            decimal.readDigit(*p, afterPoint);
        else if ((*p == '.' || *p == ',') && !afterPoint)
            afterPoint = true;
        else
            return;
    }
}

// The exponent after an 'e', when digits follow it (with an optional sign).
void readExponent(juce::String::CharPointerType& p, Decimal& decimal)
{
    if (*p != 'e' && *p != 'E')
        return;
    auto q = p + 1;
    const bool negative = *q == '-';
    if (*q == '+' || *q == '-')
        ++q;
    if (!isAsciiDigit(*q))
        return;
    long long exponent = 0;
    for (; isAsciiDigit(*q); ++q)
        exponent = std::min(largestExponent, exponent * 10 + static_cast<long long>(*q - '0'));
    decimal.power += negative ? -exponent : exponent;
    p = q;
}

// The number a text starts with, in the grammar a user types (a decimal comma reads as a point), and what
// follows it after optional space. Nothing when the text does not start with such a number.
std::optional<TypedNumber> splitNumberAndUnit(const juce::String& text)
{
    auto p = text.getCharPointer();
    Decimal decimal;
    decimal.negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    readMantissa(p, decimal);
    if (decimal.digitCount == 0)
        return std::nullopt;
    readExponent(p, decimal);
    while (p.isWhitespace())
        ++p;

    const double value = decimal.value();
    if (!std::isfinite(value))
        return std::nullopt;
    return TypedNumber{value, juce::String(p)};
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

std::optional<float> plainValueForNumber(const juce::RangedAudioParameter& parameter,
                                         const juce::String& text)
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
    const auto trimmed = text.trim();
    const auto names = valueNames(parameter);
    if (names.isEmpty())
        return plainValueForNumber(parameter, trimmed);
    const int index = names.indexOf(trimmed, true);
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
