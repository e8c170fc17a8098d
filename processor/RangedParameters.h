#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace marqen
{

// Visits every parameter of the processor that has a range, in the processor's order.
template <typename Visit> void forEachRangedParameter(juce::AudioProcessor& processor, Visit&& visit)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter))
            visit(*ranged);
}

} // namespace marqen
