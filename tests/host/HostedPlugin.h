#pragma once

#include "support/WaitFor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <string>

// Loads the built SOLK.vst3 through the framework's VST3 hosting, as a host does.
struct HostedPlugin
{
    static juce::PluginDescription describe();
    static std::unique_ptr<juce::AudioPluginInstance> load(double sampleRate = 48000.0, int blockSize = 512);

    static juce::AudioProcessorParameter* parameterNamed(juce::AudioPluginInstance& plugin,
                                                         const juce::String& name);
    static void pumpMessages(int milliseconds);
};

// Runs the host's message loop until the state is reached, bounded; says what it waited for when it never is.
inline testing::AssertionResult waitForMessages(const std::string& what, const std::function<bool()>& reached)
{
    return waiting::waitFor(what, reached, HostedPlugin::pumpMessages);
}
