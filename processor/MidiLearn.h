#pragma once

#include "processor/HostStateChange.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <vector>

namespace marqen
{

struct CcMapping
{
    int cc = 0;
    juce::String parameterID;
};

// The map from MIDI control changes (CC 0 to 119, any channel) to the processor's parameters. The audio
// thread captures learned controllers and values without locks or allocation (handleMidi); the message
// thread applies the captured values as host-notified gestures (applyPending). Change messages tell the
// editor when the learn target or the map changed; a changed map is a change of the host state.
class MidiLearn : public juce::ChangeBroadcaster
{
  public:
    MidiLearn(juce::AudioProcessor& processor, HostStateChange& hostStateChange);

    int parameterIndex(const juce::String& parameterID) const;
    juce::String parameterIdAt(int index) const;

    void startLearn(const juce::String& parameterID);
    void cancelLearn();
    juce::String learnTargetId() const;

    int ccForParameter(const juce::String& parameterID) const;
    void clearMapping(const juce::String& parameterID);
    void clearAll();
    std::vector<CcMapping> mappings() const;

    // Message thread: sets each parameter whose controller moved since the last call; returns how many.
    int applyPending();

    // The "MIDI" child of the host state.
    juce::ValueTree saveState() const;
    void restoreState(const juce::ValueTree& midi);

    // Audio thread, once per block.
    void handleMidi(const juce::MidiBuffer& midi) noexcept;

    // Forgets captured values that the timer has not applied yet (a restored state must not jump to them).
    void dropPendingValues() noexcept;

    static constexpr int numControllers = 128;
    static constexpr int firstModeController = 120; // channel-mode messages, never learned

  private:
    void removeFromEverySlot(int parameter) noexcept;
    void assign(int cc, int parameter) noexcept;
    void capture(int cc, int value) noexcept;
    int numParameters() const;

    juce::AudioProcessor& processor;
    HostStateChange& hostStateChange;
    std::array<std::atomic<int>, numControllers> ccToParameter;
    std::array<std::atomic<float>, numControllers> pendingValue;
    std::array<std::atomic<bool>, numControllers> pending;
    std::atomic<int> learnTarget{-1};
    std::atomic<bool> mappingChanged{false};
};

} // namespace marqen
