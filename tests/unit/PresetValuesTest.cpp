/*
 * Tests moving preset values in and out of a SolkProcessor's parameter state. Presets store twelve
 * parameters in a fixed order, while the session switches bypass, delta and sclisten are never
 * applied. Applying fills ids missing from the set with their defaults, clamps and snaps the
 * values, and counts only real changes. Each parameter it changes is wrapped in one host gesture.
 * Capturing gives back all twelve stored values, and factory preset rows go through the same path.
 */
#include "processor/PresetValues.h"
#include "processor/SolkProcessor.h"

#include <gtest/gtest.h>

#include <limits>

using namespace marqen;

namespace
{
// Counts how many gesture begin and end notifications the processor sends to its listeners.
struct GestureCounter : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int) override { ++begun; }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int) override { ++ended; }
    int begun = 0, ended = 0;
};

struct PresetValuesTest : testing::Test
{
    SolkProcessor processor;
    // Declared after the processor, so it refers to an APVTS that has already been built.
    juce::AudioProcessorValueTreeState& state = processor.apvts;

    juce::RangedAudioParameter& parameter(const char* id) { return *state.getParameter(id); }
    // Converts the normalised value into the parameter's own range, for example mix in 0 to 100.
    float plain(const char* id) { return parameter(id).convertFrom0to1(parameter(id).getValue()); }
    void setPlain(const char* id, float value)
    {
        parameter(id).setValueNotifyingHost(parameter(id).convertTo0to1(value));
    }
    // Turns the session switches on, so tests can check that applying a preset leaves them alone.
    void switchOnSessionSwitches()
    {
        for (auto* id : {"bypass", "delta", "sclisten"})
            setPlain(id, 1.0f);
    }
    void expectSessionSwitchesOn()
    {
        for (auto* id : {"bypass", "delta", "sclisten"})
            EXPECT_EQ(plain(id), 1.0f) << id;
    }
};

// The order in which capture returns the stored values. The session switches are not part of it.
const juce::StringArray storedIds{"input",  "ratio",    "punch", "release",  "output", "mix",
                                  "colour", "autogain", "schpf", "scsource", "stmode", "os"};

juce::StringArray namesOf(const juce::NamedValueSet& values)
{
    juce::StringArray names;
    for (const auto& v : values)
        names.add(v.name.toString());
    return names;
}
} // namespace

TEST_F(PresetValuesTest, AnEmptySetMeansEveryStoredDefaultAndLeavesTheSessionSwitches)
{
    // Three stored parameters are moved off their defaults. The session switches are also on, but
    // they are excluded, so they are not counted.
    setPlain("mix", 20.0f);
    setPlain("ratio", 4.0f);
    setPlain("input", 9.0f);
    switchOnSessionSwitches();

    GestureCounter gestures;
    processor.addListener(&gestures);
    // An empty set stands for every stored default, so exactly mix, ratio and input change, and
    // the count and the apply agree at 3.
    EXPECT_EQ(countChangedParameters(state, {}), 3);
    EXPECT_EQ(applyPresetValues(state, {}), 3);
    processor.removeListener(&gestures);

    // Each changed parameter gets one begin and one end gesture.
    EXPECT_EQ(gestures.begun, 3);
    EXPECT_EQ(gestures.ended, 3);
    EXPECT_EQ(plain("mix"), 100.0f);
    EXPECT_EQ(plain("ratio"), 1.0f);
    EXPECT_FLOAT_EQ(plain("input"), 5.0f);
    expectSessionSwitchesOn();

    // Applying again finds nothing left to change.
    EXPECT_EQ(applyPresetValues(state, {}), 0);
    EXPECT_EQ(countChangedParameters(state, {}), 0);
}

TEST_F(PresetValuesTest, ValuesAreReadWithDefaultsClampingAndSnapping)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        const char* id;
        juce::var given;
        float applied;
    } cases[] = {
        {"mix", 250.0, 100.0f},
        {"mix", nan, 100.0f},
        {"mix", std::numeric_limits<double>::infinity(), 100.0f},
        {"output", -40, -12.0f},
        {"ratio", 2.6, 3.0f},
        {"input", "7.5", 7.5f},
        {"input", "warm", 0.0f},
        {"autogain", false, 0.0f},
        {"stmode", juce::var(juce::Array<juce::var>{1, 2}), 0.0f},
        {"colour", juce::var(), 1.0f},
    };
    for (const auto& c : cases)
    {
        juce::NamedValueSet values;
        values.set(c.id, c.given);
        // Every other stored id is missing from the set, so it goes to its default on each pass.
        applyPresetValues(state, values);
        EXPECT_FLOAT_EQ(plain(c.id), c.applied) << c.id << " given " << c.given.toString();
    }
}

TEST_F(PresetValuesTest, ExcludedIdsAreNeverApplied)
{
    juce::NamedValueSet values;
    values.set("bypass", 1.0);
    values.set("delta", 1.0);
    values.set("sclisten", 1.0);
    values.set("unknown", 3.0);
    // The session switches and the unknown id are all skipped, so nothing changes.
    EXPECT_EQ(applyPresetValues(state, values), 0);
    for (auto* id : {"bypass", "delta", "sclisten"})
        EXPECT_EQ(plain(id), 0.0f) << id;
    EXPECT_TRUE(isExcludedParameter("bypass"));
    // Exclusion matches the id exactly, including case.
    EXPECT_FALSE(isExcludedParameter("Bypass"));
}

TEST_F(PresetValuesTest, ChangesOfAtMostOneMillionthAreLeftAlone)
{
    auto& mix = parameter("mix");
    mix.setValueNotifyingHost(0.5f);
    // Starts from a full capture, so mix is the only value that can differ.
    const auto setAt = [&](float normalised)
    {
        juce::NamedValueSet values = captureValues(state);
        values.set("mix", (double)mix.convertFrom0to1(normalised));
        return values;
    };
    // A normalised difference of 0.5e-6 stays within one millionth and is ignored, while 5e-6
    // counts as a change.
    EXPECT_EQ(countChangedParameters(state, setAt(0.5f + 0.5e-6f)), 0);
    EXPECT_EQ(applyPresetValues(state, setAt(0.5f + 0.5e-6f)), 0);
    EXPECT_EQ(countChangedParameters(state, setAt(0.5f + 5e-6f)), 1);
    EXPECT_EQ(applyPresetValues(state, setAt(0.5f + 5e-6f)), 1);
}

TEST_F(PresetValuesTest, CaptureHoldsTheTwelveStoredParametersInOrder)
{
    switchOnSessionSwitches();
    setPlain("output", -3.25f);
    setPlain("os", 2.0f);

    // The capture has exactly the twelve stored ids in order, carrying the values that were set.
    const auto captured = captureValues(state);
    EXPECT_EQ(namesOf(captured), storedIds);
    EXPECT_DOUBLE_EQ((double)captured["output"], -3.25);
    EXPECT_DOUBLE_EQ((double)captured["os"], 2.0);

    juce::NamedValueSet completed;
    // With an empty input, every stored id is filled with its default.
    captureParameterValues(state, completed, {});
    EXPECT_EQ(namesOf(completed), storedIds);
    for (auto* id : {"input", "ratio", "punch", "release", "output", "mix", "colour", "schpf", "os"})
    {
        const auto& p = parameter(id);
        EXPECT_FLOAT_EQ((float)(double)completed[id], p.convertFrom0to1(p.getDefaultValue())) << id;
    }

    // What the output held before goes; the input may be the output itself.
    juce::NamedValueSet partial;
    partial.set("unknown", 1.0);
    partial.set("mix", 20.0);
    // The unknown id is removed and the given mix is kept, even though input and output are the
    // same set.
    captureParameterValues(state, partial, partial);
    EXPECT_EQ(namesOf(partial), storedIds);
    EXPECT_DOUBLE_EQ((double)partial["mix"], 20.0);
}

TEST_F(PresetValuesTest, AFactoryPresetAppliesAndCapturesBackToItsRow)
{
    const auto& slam = factoryPresets()[(size_t)factoryPresetIndex("Full SLAM")];
    // A factory row converts to the full set of twelve stored values.
    const auto values = factoryPresetValues(slam);
    EXPECT_EQ(namesOf(values), storedIds);

    switchOnSessionSwitches();
    // The row changes parameters but leaves the session switches on. Capturing back matches each
    // row value within 1e-4.
    EXPECT_GT(applyPresetValues(state, values), 0);
    expectSessionSwitchesOn();
    const auto captured = captureValues(state);
    for (const auto& v : slam.values)
        EXPECT_NEAR((double)captured[v.parameterID], v.value, 1e-4) << v.parameterID;

    // The first factory preset converts to an empty set, which on applying means every stored
    // default.
    EXPECT_TRUE(factoryPresetValues(factoryPresets().front()).isEmpty());
}
