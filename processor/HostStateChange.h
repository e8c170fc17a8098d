#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace marqen
{

// A change to what the host state holds besides the parameters (the preset's name and source, the A/B slot,
// the UI size, MIDI learn), which the host hears of so that it counts its session as modified. Marked on any
// thread, the audio thread included; told to the host on the message thread.
class HostStateChange
{
  public:
    void mark() noexcept { marked.store(true, std::memory_order_release); }

    // Message thread.
    void tellHostIfMarked(juce::AudioProcessor& processor);

  private:
    std::atomic<bool> marked{false};
};

} // namespace marqen
