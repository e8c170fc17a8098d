// Numbers whose exponent is huge or does not fit an int, through the preset file reader and the host-state
// reader, under UndefinedBehaviorSanitizer (which ends the program at its first report). Each reads as
// infinity or zero, and then as any value out of range does: an infinite one gives the parameter its
// default, zero is in range.
#include "processor/PresetFile.h"
#include "processor/SolkProcessor.h"
#include "support/StateBlob.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// The framework's number reader is an inline template: this instance, built with the sanitizer, is the one
// the program keeps (the linker keeps the first of identical instances, and this file comes before the
// framework's library), so the readers' calls through the framework's strings run instrumented.
template double juce::CharacterFunctions::readDoubleValue<juce::CharPointer_UTF8>(juce::CharPointer_UTF8&);

namespace
{
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr float punchDefault = 50.0f;

struct Row
{
    const char* text;
    double read; // what the text reads as
    float punch; // the parameter's value once a preset or a host state gives it this text
};

const Row rows[] = {
    {"1e4294967297", infinity, punchDefault},
    {"1E+4294967297", infinity, punchDefault},
    {"-1e4294967298", -infinity, punchDefault},
    {"1e2147483647", infinity, punchDefault},
    {"1e2147483648", infinity, punchDefault},
    {"-1e2147483648", -infinity, punchDefault},
    {"5e99999999999999999999999999", infinity, punchDefault},
    {"123456789012345678901234567890e2147483647", infinity, punchDefault},
    {"1e-4294967297", 0.0, 0.0f},
    {"1e-2147483648", 0.0, 0.0f},
    {"1e-2147483649", 0.0, 0.0f},
    {"-1e-2147483649", -0.0, 0.0f},
    {"0.5e-99999999999999999999999999", 0.0, 0.0f},
    {"1e400", infinity, punchDefault},
    {"1e-400", 0.0, 0.0f},
    {"1e4", 1e4, 100.0f},
    {"-1e4", -1e4, 0.0f},
};

bool sameDouble(double a, double b)
{
    return a == b && std::signbit(a) == std::signbit(b);
}

float punchOf(SolkProcessor& processor)
{
    return processor.apvts.getRawParameterValue("punch")->load();
}
} // namespace

TEST(HugeExponent, PresetFileValuesReadAsInfinityOrZeroAndAreTakenAsOutOfRange)
{
    const TemporaryHome home;
    const auto file = home.path().getChildFile("huge.solk");
    for (const auto& row : rows)
    {
        ASSERT_TRUE(
            file.replaceWithText(juce::String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SOLKPRESET "
                                              "punch=\"") +
                                 row.text + "\" presetName=\"Huge\"/>\n"));
        const auto preset = marqen::readPresetFile(file);
        ASSERT_TRUE(preset.valid) << row.text;
        EXPECT_TRUE(sameDouble(static_cast<double>(preset.values["punch"]), row.read))
            << row.text << " read as " << static_cast<double>(preset.values["punch"]);

        SolkProcessor processor;
        processor.apvts.getParameter("punch")->setValueNotifyingHost(0.2f);
        ASSERT_TRUE(processor.platform.loadPresetFromFile(file)) << row.text;
        EXPECT_EQ(punchOf(processor), row.punch) << row.text;
    }
}

TEST(HugeExponent, HostStateValuesReadAsInfinityOrZeroAndAreTakenAsOutOfRange)
{
    for (const auto& row : rows)
    {
        SolkProcessor processor;
        processor.apvts.getParameter("punch")->setValueNotifyingHost(0.2f);
        const auto blob = stateblob::blobOf(stateblob::stateWith(
            "presetName=\"Huge\"", juce::String("<PARAM id=\"punch\" value=\"") + row.text + "\"/>"));
        processor.setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
        EXPECT_EQ(punchOf(processor), row.punch) << row.text;
    }
}
