/*
 * Checks the text controlTooltip gives for a set of parameter keys, and its empty answer for keys
 * that differ only in case or are empty. It also checks that every parameter of a fresh
 * SolkProcessor has a tip joined by " · ". Last, it checks the line layout of diagnosticsText and
 * how its setup line follows the choice parameters.
 */
#include "editor/ControlTooltip.h"
#include "editor/Diagnostics.h"
#include "processor/SolkProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Decodes the literals as UTF-8, so the middle dot, Ø and ellipsis compare as the characters they
// encode.
juce::String utf8(const char* text)
{
    return juce::String::fromUTF8(text);
}
} // namespace

TEST(ControlTooltip, LabelsSeparatorAndExactKeys)
{
    struct Case
    {
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"mix", "MIX \xc2\xb7 blends dry and compressed signal for parallel compression"},
        {"bypass", "IN \xc2\xb7 switch S\xc3\x98LK in or out (bypass)"},
        {"ratio",
         "RATIO \xc2\xb7 how hard it compresses: 2:1 gentle \xe2\x80\xa6 10:1 firm, SLAM crushes everything"},
        {"meterview", "GR / OUT \xc2\xb7 meter shows gain reduction or output level"},
        {"clip", "CLIP \xc2\xb7 lights when the output reaches 0 dBFS"},
        {"os", "Oversampling \xc2\xb7 higher is cleaner at high drive and costs more CPU"},
        {"Input", ""},
        {"MIX", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(controlTooltip(c.key), utf8(c.expected)) << c.key;
}

TEST(ControlTooltip, EveryParameterHasATip)
{
    SolkProcessor processor;
    for (auto* parameter : processor.getParameters())
    {
        const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*>(parameter)->paramID;
        EXPECT_TRUE(controlTooltip(id).contains(utf8(" \xc2\xb7 "))) << id;
    }
}

TEST(Diagnostics, SetupLineFollowsTheChoicesAndNoTrailingBreak)
{
    SolkProcessor processor;
    auto lines = juce::StringArray::fromLines(diagnosticsText(processor));
    // A fresh processor gives nine lines, with the setup line at index 6.
    ASSERT_EQ(lines.size(), 9);
    EXPECT_TRUE(lines[1].startsWith("Host: "));
    EXPECT_TRUE(lines[5].startsWith("Layout: "));
    EXPECT_EQ(lines[6], "Setup: OS 2x, stereo Stereo, sidechain Internal, SC HPF 120 Hz");
    EXPECT_TRUE(lines[7].startsWith("Settings: "));
    EXPECT_TRUE(lines[8].startsWith("Log: "));
    EXPECT_FALSE(diagnosticsText(processor).endsWithChar('\n'));

    // Sets a choice parameter by index, converting the index to its normalised value and notifying
    // the host.
    auto setChoice = [&](const char* id, int index)
    {
        auto* parameter = processor.apvts.getParameter(id);
        parameter->setValueNotifyingHost(parameter->convertTo0to1((float)index));
    };
    setChoice("schpf", 0);
    setChoice("os", 2);
    setChoice("stmode", 2);
    setChoice("scsource", 1);
    lines = juce::StringArray::fromLines(diagnosticsText(processor));
    // Index 0 of SC HPF reads Off, os 2 reads 4x, stmode 2 reads Side and scsource 1 reads
    // External.
    EXPECT_EQ(lines[6], "Setup: OS 4x, stereo Side, sidechain External, SC HPF Off");
}
