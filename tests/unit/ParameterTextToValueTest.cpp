// The rule that turns a text into a parameter value, on the processor's own parameters: what it reads,
// what it refuses, and the parameters' own text-to-value functions, which follow it and keep the value
// where the rule refuses.
#include "processor/ParameterTextToValue.h"
#include "processor/SolkProcessor.h"
#include "tests/support/TypedTextCases.h"

#include <gtest/gtest.h>

using typedtext::Case;

namespace
{
std::vector<Case> allCases()
{
    auto table = typedtext::cases();
    const Case more[] = {
        {typedtext::release, "50%", 50.0},
        {typedtext::release, "75 %", 75.0},
        {typedtext::release, "20 ms", 100.0},
        {typedtext::release, "5000", 0.0},
        {typedtext::release, "0", 100.0},
        {typedtext::release, "no number", {}},
        {typedtext::output, "+3 dB", 3.0},
        {typedtext::input, "5.5", 5.5},
        {typedtext::input, "1e-999", 0.0},
        {typedtext::input, "0e5", 0.0},
        {typedtext::input, typedtext::repeated("0", 5000) + "3", 3.0},
        {typedtext::input, "0," + typedtext::repeated("0", 38) + "25e39", 2.5},
        {typedtext::input, "1" + typedtext::repeated("0", 3000) + "e-3000", 1.0},
        {typedtext::input, "2\t", 2.0},
        {typedtext::input, "2 \n", 2.0},
        // Bytes that are not UTF-8, as a text the framework was given with its length keeps them: none is
        // a value, whatever a lenient decoder would make of it, and none is read past.
        {typedtext::input, "1\xc0\x80" + typedtext::repeated("x", 40), {}},
        {typedtext::input, "1\xc0\x80", {}},
        {typedtext::input, "5\xc2", {}},
        {typedtext::input, "5\xff", {}},
        {typedtext::input, "5 \xe2\x82", {}},
        {typedtext::input, "5\xf0\x9f\x8e", {}},
        {typedtext::input, "\xff", {}},
        {typedtext::input, "\x80\x80 ", {}},
        {typedtext::input, " \x80", {}},
        {typedtext::input, std::string("0\xc0\xae") + "5", {}}, // an overlong '.'
        {typedtext::input, "\xc0\xb5", {}},                     // an overlong '5'
        {typedtext::output, "5 d\xc1\x82", {}},                 // an overlong 'B'
        {typedtext::output, "5\xed\xa0\x80", {}},
        {typedtext::output, "5\xf4\x90\x80\x80", {}},
        {typedtext::ratio, "SL\xc1\x81M", {}}, // an overlong 'A'
        {typedtext::ratio, "SLAM\xc2", {}},
        {typedtext::ratio, "\xc0\xa0SLAM", {}}, // an overlong space
        {typedtext::bypass, "on\xed\xbf\xbf", {}},
        // Well-formed text around a number is read as before.
        {typedtext::mix, std::string("\xc2\xa0") + "5", {}}, // a no-break space is no white space
        {typedtext::ratio, "8:1\r\n", 2.0},
    };
    table.insert(table.end(), std::begin(more), std::end(more));
    return table;
}

juce::RangedAudioParameter& parameterAtStart(SolkProcessor& processor, const typedtext::Parameter& which)
{
    auto& parameter = *processor.apvts.getParameter(which.id);
    parameter.setValueNotifyingHost(parameter.convertTo0to1(static_cast<float>(which.start)));
    return parameter;
}
} // namespace

TEST(ParameterTextToValue, ReadsNumbersWithUnitsAndValueNamesAndRefusesTheRest)
{
    SolkProcessor processor;
    for (const auto& c : allCases())
    {
        SCOPED_TRACE(typedtext::describe(c));
        auto& parameter = parameterAtStart(processor, c.parameter);
        const auto text = juce::String::fromUTF8(c.typed.data(), static_cast<int>(c.typed.size()));
        const auto plain = marqen::plainValueForText(parameter, text);
        const auto normalised = marqen::normalisedValueForText(parameter, text);
        ASSERT_EQ(plain.has_value(), c.plain.has_value());
        ASSERT_EQ(normalised.has_value(), c.plain.has_value());
        if (c.plain)
        {
            EXPECT_NEAR(*plain, *c.plain, c.tolerance);
            EXPECT_FLOAT_EQ(*normalised, parameter.convertTo0to1(*plain));
        }
    }
}

TEST(ParameterTextToValue, TheParametersOwnFunctionFollowsTheRuleAndKeepsTheValueOnARefusal)
{
    SolkProcessor processor;
    for (const auto& c : allCases())
    {
        SCOPED_TRACE(typedtext::describe(c));
        auto& parameter = parameterAtStart(processor, c.parameter);
        const float before = parameter.getValue();
        const auto text = juce::String::fromUTF8(c.typed.data(), static_cast<int>(c.typed.size()));
        // A host sets what the function reads, refused or not.
        parameter.setValueNotifyingHost(parameter.getValueForText(text));
        if (c.plain)
            EXPECT_NEAR(parameter.convertFrom0to1(parameter.getValue()), *c.plain, c.tolerance);
        else
            EXPECT_NEAR(parameter.getValue(), before, 1e-6f) << "a refused text leaves the value";
    }
}
