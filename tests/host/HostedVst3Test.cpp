/*
 * Checks the built VST3 module as a host sees it through the framework's hosting: its description,
 * the order, automation flags and texts of its first fifteen parameters, which bus layouts it
 * accepts, how latency follows the oversampling choice, processing with and without a sidechain,
 * and a state round trip. Each test loads its own instance through HostedPlugin. Where a parameter
 * value or a new preparation reaches the plug-in only after messages run, the test waits with
 * waitForMessages before checking.
 */
#include "host/HostedPlugin.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Set = juce::AudioChannelSet;

// These are the expected names at indexes 0 to 14 in host order, so reordering the parameters
// breaks the test that walks them.
constexpr const char* kParameterNames[] = {
    "Input",       "Ratio",        "Punch",     "Release", "Output",
    "Mix",         "Colour",       "Auto Gain", "SC HPF",  "Sidechain Source",
    "Stereo Mode", "Oversampling", "Bypass",    "Delta",   "SC Listen"};

// ASSERT_NE returns only from this helper, so a missing name fails the test while the caller
// carries on.
void setNormalised(juce::AudioPluginInstance& plugin, const char* name, float value)
{
    auto* parameter = HostedPlugin::parameterNamed(plugin, name);
    ASSERT_NE(parameter, nullptr);
    parameter->setValueNotifyingHost(value);
}

float rms(const juce::AudioBuffer<float>& buffer, int channel)
{
    return buffer.getRMSLevel(channel, 0, buffer.getNumSamples());
}

// Fills every channel below channels with amplitude · sin(0.05 · i), restarting at i = 0 on each
// call, so every block starts at the same phase. Channels above that count keep what they held.
void fillSine(juce::AudioBuffer<float>& buffer, int channels, float amplitude)
{
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample(c, i, amplitude * std::sin(0.05f * static_cast<float>(i)));
}
} // namespace

TEST(HostedVst3, Identity)
{
    const auto d = HostedPlugin::describe();
    EXPECT_EQ(d.name, "SOLK");
    EXPECT_EQ(d.manufacturerName, "Orbel DSP");
    EXPECT_EQ(d.version, "1.0.1");
    EXPECT_EQ(d.category, "Fx|Dynamics");
    EXPECT_EQ(d.pluginFormatName, "VST3");
    EXPECT_FALSE(d.isInstrument);
}

TEST(HostedVst3, ParametersAsTheHostSeesThem)
{
    auto plugin = HostedPlugin::load();
    ASSERT_NE(plugin, nullptr);
    const auto& parameters = plugin->getParameters();
    ASSERT_GE(parameters.size(), 15);
    for (int i = 0; i < 15; ++i)
    {
        EXPECT_EQ(parameters[i]->getName(100), kParameterNames[i]);
        // Delta and SC Listen, at indexes 13 and 14, must not be automatable; every other
        // parameter must be.
        const bool listen = i >= 13;
        EXPECT_EQ(parameters[i]->isAutomatable(), !listen) << kParameterNames[i];
    }

    // For each parameter, the text of its default, then a typed text read by getValueForText and
    // shown again by getText, so the expected text is what survives the trip through the
    // normalised value.
    const struct
    {
        const char* name;
        const char* defaultText;
        const char* typed;
        const char* shown;
    } cases[] = {
        {"Input", "5.0", "7.25", "7.2"},
        {"Ratio", "4:1", "SLAM", "SLAM"},
        {"Punch", "50 %", "12.5", "12 %"},
        {"Release", "219 ms", "40 ms", "40 ms"},
        {"Output", "0.0 dB", "-12", "-12.0 dB"},
        {"Mix", "100 %", "0", "0 %"},
        {"Colour", "H2", "H3", "H3"},
        {"SC HPF", "120 Hz", "Off", "Off"},
        {"Oversampling", "2x", "4x", "4x"},
        {"Stereo Mode", "Stereo", "Side", "Side"},
    };
    for (const auto& c : cases)
    {
        auto* parameter = HostedPlugin::parameterNamed(*plugin, c.name);
        ASSERT_NE(parameter, nullptr);
        EXPECT_EQ(parameter->getText(parameter->getDefaultValue(), 100), c.defaultText) << c.name;
        const float value = parameter->getValueForText(c.typed);
        EXPECT_EQ(parameter->getText(value, 100), c.shown) << c.name;
    }
}

TEST(HostedVst3, BusLayoutsAcceptedAndRefused)
{
    auto plugin = HostedPlugin::load();
    ASSERT_NE(plugin, nullptr);
    ASSERT_EQ(plugin->getBusCount(true), 2);
    EXPECT_EQ(plugin->getBus(true, 0)->getName(), "Input");
    EXPECT_EQ(plugin->getBus(false, 0)->getName(), "Output");
    EXPECT_EQ(plugin->getBus(true, 1)->getName(), "Sidechain");
    EXPECT_FALSE(plugin->getBus(true, 1)->isEnabled());

    // Main input and output always share a set. Mono or stereo mains are accepted with a disabled,
    // mono or stereo sidechain, and 5.1 on either bus is refused.
    const struct
    {
        Set main, sidechain;
        bool accepted;
    } cases[] = {
        {Set::stereo(), Set::disabled(), true},       {Set::mono(), Set::disabled(), true},
        {Set::stereo(), Set::mono(), true},           {Set::stereo(), Set::stereo(), true},
        {Set::mono(), Set::stereo(), true},           {Set::create5point1(), Set::disabled(), false},
        {Set::stereo(), Set::create5point1(), false},
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses = {c.main, c.sidechain};
        layout.outputBuses = {c.main};
        EXPECT_EQ(plugin->setBusesLayout(layout), c.accepted)
            << c.main.getDescription() << " / " << c.sidechain.getDescription();
    }
}

TEST(HostedVst3, LatencyFollowsTheOversamplingChoice)
{
    auto plugin = HostedPlugin::load();
    ASSERT_NE(plugin, nullptr);
    const struct
    {
        float normalised;
        int latency;
    } cases[] = {{0.0f, 0}, {0.5f, 5}, {1.0f, 74}};
    for (const auto& c : cases)
    {
        setNormalised(*plugin, "Oversampling", c.normalised);
        plugin->prepareToPlay(48000.0, 512);
        EXPECT_TRUE(waitForMessages("the latency of " + std::to_string(c.latency) + " samples",
                                    [&] { return plugin->getLatencySamples() == c.latency; }))
            << plugin->getLatencySamples() << " at " << c.normalised;
        plugin->releaseResources();
    }
}

TEST(HostedVst3, LatencyChangeDuringPlaybackReachesTheHost)
{
    auto plugin = HostedPlugin::load();
    ASSERT_NE(plugin, nullptr);
    plugin->prepareToPlay(48000.0, 256);
    // Before the switch, the plug-in as loaded reports 5 samples.
    ASSERT_TRUE(waitForMessages("the latency of 5 samples", [&] { return plugin->getLatencySamples() == 5; }))
        << plugin->getLatencySamples();

    // The switch happens during playback, so the wait's condition processes a silent block on
    // every try; the new latency is reported only after blocks have run at the new factor.
    setNormalised(*plugin, "Oversampling", 1.0f);
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    // Blocks until the engine's fade, hold and switch of factor are done and the host hears of it.
    EXPECT_TRUE(waitForMessages("the latency of 74 samples after blocks at the new factor",
                                [&]
                                {
                                    buffer.clear();
                                    plugin->processBlock(buffer, midi);
                                    return plugin->getLatencySamples() == 74;
                                }))
        << plugin->getLatencySamples();
    plugin->releaseResources();
}

TEST(HostedVst3, ProcessesWithAndWithoutTheSidechain)
{
    for (const bool withSidechain : {false, true})
    {
        auto plugin = HostedPlugin::load();
        ASSERT_NE(plugin, nullptr);
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses = {Set::stereo(), withSidechain ? Set::stereo() : Set::disabled()};
        layout.outputBuses = {Set::stereo()};
        ASSERT_TRUE(plugin->setBusesLayout(layout));
        // The sidechain source is set to 1.0 only when a sidechain bus is enabled.
        setNormalised(*plugin, "Sidechain Source", withSidechain ? 1.0f : 0.0f);
        plugin->prepareToPlay(48000.0, 512);

        // With the sidechain there are four inputs, the stereo main plus the stereo sidechain.
        const int channels = plugin->getTotalNumInputChannels();
        EXPECT_EQ(channels, withSidechain ? 4 : 2);
        juce::AudioBuffer<float> buffer(std::max(channels, 2), 512);
        juce::MidiBuffer midi;
        for (int block = 0; block < 8; ++block)
        {
            buffer.clear();
            fillSine(buffer, channels, 0.25f);
            plugin->processBlock(buffer, midi);
        }
        // Only the two output channels of the last block are checked: each must carry signal, and
        // every sample must be finite.
        for (int c = 0; c < 2; ++c)
        {
            EXPECT_GT(rms(buffer, c), 0.0f);
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_TRUE(std::isfinite(buffer.getSample(c, i)));
        }
        plugin->releaseResources();
    }
}

// The first instance is destroyed before restoring, so only the state carries the values:
// normalised Output 0.75 must show +6.0 dB, Ratio 1.0 SLAM, and Mix 0.3 30 %. The wait is on Mix,
// and the others are checked once it has landed.
TEST(HostedVst3, StateRoundTripsThroughANewInstance)
{
    juce::MemoryBlock state;
    {
        auto plugin = HostedPlugin::load();
        ASSERT_NE(plugin, nullptr);
        setNormalised(*plugin, "Output", 0.75f);
        setNormalised(*plugin, "Ratio", 1.0f);
        setNormalised(*plugin, "Mix", 0.3f);
        plugin->getStateInformation(state);
        ASSERT_GT(state.getSize(), 0u);
    }
    auto restored = HostedPlugin::load();
    ASSERT_NE(restored, nullptr);
    restored->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    EXPECT_TRUE(waitForMessages(
        "the restored Mix",
        [&] { return HostedPlugin::parameterNamed(*restored, "Mix")->getCurrentValueAsText() == "30 %"; }));
    EXPECT_EQ(HostedPlugin::parameterNamed(*restored, "Output")->getCurrentValueAsText(), "+6.0 dB");
    EXPECT_EQ(HostedPlugin::parameterNamed(*restored, "Ratio")->getCurrentValueAsText(), "SLAM");
    EXPECT_EQ(HostedPlugin::parameterNamed(*restored, "Mix")->getCurrentValueAsText(), "30 %");
}
