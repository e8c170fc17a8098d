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
        const float read = parameter.getValueForText(text);
        if (c.plain)
            EXPECT_NEAR(parameter.convertFrom0to1(read), *c.plain, c.tolerance);
        else
            EXPECT_NEAR(read, before, 1e-6f);
        EXPECT_EQ(parameter.getValue(), before) << "reading a text changes nothing";
    }
}
