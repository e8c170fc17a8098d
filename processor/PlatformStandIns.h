#pragma once

// Smallest stand-in for MIDI learn until it lands.

#include <juce_audio_processors/juce_audio_processors.h>

class MidiLearn : public juce::ChangeBroadcaster
{
  public:
    explicit MidiLearn(juce::AudioProcessor&) {}
    void handleMidi(const juce::MidiBuffer&) noexcept {}
    int applyPending() { return 0; }
};
