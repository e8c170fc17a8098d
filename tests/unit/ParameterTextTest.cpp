/*
 * Checks the text formatters shown for parameter values, the fixed-point formatter beneath them,
 * and the inverse of the release curve. text() adapts a value-only formatter to the form that also
 * takes a maximum length.
 */
#include "processor/ParameterText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace marqen
{

struct TextCase
{
    float value;
    const char* text;
};

TEST(ParameterText, ValueToTextAtEndsAndMiddle)
{
    const struct
    {
        juce::String (*format)(float);
        std::vector<TextCase> cases;
    } tables[] = {
        {inputText, {{0.0f, "0.0"}, {5.0f, "5.0"}, {7.25f, "7.2"}, {7.75f, "7.8"}, {10.0f, "10.0"}}},
        {percentText, {{0.0f, "0 %"}, {50.0f, "50 %"}, {12.5f, "12 %"}, {13.5f, "14 %"}, {100.0f, "100 %"}}},
        {decibelText,
         {{-12.0f, "-12.0 dB"},
          {-0.25f, "-0.2 dB"},
          {-0.04f, "0.0 dB"},
          {0.0f, "0.0 dB"},
          {0.25f, "+0.2 dB"},
          {1.5f, "+1.5 dB"},
          {12.0f, "+12.0 dB"}}},
        {releaseText,
         {{0.0f, "1200 ms"},
          {25.0f, "513 ms"},
          {50.0f, "219 ms"},
          {75.0f, "94 ms"},
          {100.0f, "40 ms"},
          {-5.0f, "1200 ms"},
          {150.0f, "40 ms"}}},
    };
    // Halves round to even (7.25 to 7.2, 12.5 to 12, 13.5 to 14). Decibels carry a plus only above
    // zero, so -0.04 shows as 0.0 dB. Release positions outside 0..100 clamp to the 1200 and 40 ms
    // ends.
    for (const auto& table : tables)
        for (const auto& c : table.cases)
            EXPECT_EQ(table.format(c.value), juce::String(c.text)) << c.value;
}

TEST(ParameterText, FormatFixedSignsAndPadding)
{
    // The integer is divided by ten to the digit count: -5 with two digits is -0.05. Zero gets no
    // plus sign, and the smallest int64 prints whole.
    EXPECT_EQ(formatFixed(-5, 2, true), "-0.05");
    EXPECT_EQ(formatFixed(0, 1, true), "0.0");
    EXPECT_EQ(formatFixed(1234, 0, true), "+1234");
    EXPECT_EQ(formatFixed(std::numeric_limits<juce::int64>::min(), 0, false), "-9223372036854775808");
}

TEST(ParameterText, ReleasePositionIsPositiveZeroAtTheSlowEnd)
{
    for (const float ms : {1200.0f, 1500.0f, 1e9f})
    {
        const float position = releaseMsToPosition(ms);
        EXPECT_EQ(position, 0.0f);
        EXPECT_FALSE(std::signbit(position)) << ms;
    }
}

TEST(ParameterText, ReleaseTextAndPositionRoundTrip)
{
    for (float position = 0.0f; position <= 100.0f; position += 12.5f)
    {
        // Positions step by 12.5 through 1200 × (40/1200)^(position/100), whose ends are 1200 and
        // 40 ms.
        const float ms = 1200.0f * std::pow(0.033333335f, position / 100.0f);
        EXPECT_NEAR(releaseMsToPosition(ms), position, 1e-3f) << position;
    }
}

TEST(ParameterText, ConversionsIgnoreTheMaximumLength)
{
    const auto f = text(decibelText);
    EXPECT_EQ(f(-12.0f, 2), "-12.0 dB");
}

} // namespace marqen
