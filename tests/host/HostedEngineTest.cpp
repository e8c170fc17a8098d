/*
 * Runs the loaded plug-in offline at 48 kHz on a 220 Hz stereo sine, setting parameters by name
 * and calling processBlock directly. One test compares the gain at a quiet and a loud level; the
 * other checks that a fully dry mix at 4x oversampling gives back the input shifted by the
 * reported latency.
 */
#include "host/HostedPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

void setNormalised(juce::AudioPluginInstance& plugin, const char* name, float value)
{
    auto* parameter = HostedPlugin::parameterNamed(plugin, name);
    ASSERT_NE(parameter, nullptr);
    parameter->setValueNotifyingHost(value);
}

float sineSample(float amplitude, int64_t n)
{
    // n counts samples from the start of the run, not the block, so the sine continues across
    // blocks.
    return amplitude * static_cast<float>(std::sin(2.0 * M_PI * 220.0 * static_cast<double>(n) / 48000.0));
}

// Runs one second of a stereo sine through the plug-in; returns the output's gain in dB over its last half.
float gainOfOneSecond(juce::AudioPluginInstance& plugin, float amplitude)
{
    juce::AudioBuffer<float> buffer(2, 480);
    juce::MidiBuffer midi;
    double in = 0.0, out = 0.0;
    for (int block = 0; block < 100; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 480; ++i)
                buffer.setSample(c, i, sineSample(amplitude, block * 480 + i));
        // Measured before processBlock because the buffer is processed in place.
        const float inputRms = buffer.getRMSLevel(0, 0, 480);
        plugin.processBlock(buffer, midi);
        // Only blocks 50 to 99 count, leaving the first half second out of the measurement.
        if (block >= 50)
        {
            in += inputRms * inputRms;
            out += buffer.getRMSLevel(0, 0, 480) * buffer.getRMSLevel(0, 0, 480);
        }
    }
    // Ratio of summed squares in dB: if the output RMS is twice the input's, the ratio is 4, about
    // 6 dB.
    return 10.0f * static_cast<float>(std::log10(out / in));
}

} // namespace

TEST(HostedEngine, LoudSignalIsCompressedQuietOneIsNot)
{
    auto plugin = HostedPlugin::load();
    ASSERT_NE(plugin, nullptr);
    setNormalised(*plugin, "Auto Gain", 0.0f);
    plugin->prepareToPlay(48000.0, 480);
    const float quiet = gainOfOneSecond(*plugin, 0.001f);
    plugin->releaseResources();
    plugin->prepareToPlay(48000.0, 480);
    const float loud = gainOfOneSecond(*plugin, 0.9f);
    plugin->releaseResources();
    EXPECT_NEAR(quiet, 5.0f, 0.5f); // the input knob's default +5 dB, nothing taken off
    // The loud sine must get at least 6 dB less gain than the quiet one.
    EXPECT_LT(loud, quiet - 6.0f);
}

TEST(HostedEngine, DryMixAt4xIsTheInputDelayedByTheReportedLatency)
{
    auto plugin = HostedPlugin::load();
    ASSERT_NE(plugin, nullptr);
    setNormalised(*plugin, "Oversampling", 1.0f);
    setNormalised(*plugin, "Mix", 0.0f);
    plugin->prepareToPlay(48000.0, 256);
    // Waits for the latency to become 74, since it may not be reported straight after
    // prepareToPlay.
    ASSERT_TRUE(
        waitForMessages("the latency of 74 samples", [&] { return plugin->getLatencySamples() == 74; }))
        << plugin->getLatencySamples();
    const int latency = plugin->getLatencySamples();

    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    std::vector<float> output;
    for (int block = 0; block < 8; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                buffer.setSample(c, i, sineSample(0.5f, block * 256 + i));
        plugin->processBlock(buffer, midi);
        for (int i = 0; i < 256; ++i)
            output.push_back(buffer.getSample(0, i));
    }
    plugin->releaseResources();
    // Output sample i is compared with input sample i minus latency: with 74, output[74] against
    // input sample 0.
    for (int i = latency; i < static_cast<int>(output.size()); ++i)
        ASSERT_NEAR(output[static_cast<size_t>(i)], sineSample(0.5f, i - latency), 1e-6f) << i;
}
