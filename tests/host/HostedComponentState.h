#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The plug-in's own state inside a hosted VST3 instance's state: the framework's host keeps it base64-encoded
// in the "IComponent" element, followed by the plug-in wrapper's private-data trailer.
namespace HostedComponentState
{
juce::MemoryBlock read(juce::AudioPluginInstance& plugin);
void write(juce::AudioPluginInstance& plugin, const juce::MemoryBlock& pluginState);
} // namespace HostedComponentState
