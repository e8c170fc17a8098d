#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace marqen
{

// The fifteen parameters of the plug-in, in host order.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

} // namespace marqen
