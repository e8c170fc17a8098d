// The audio thread processes while the message thread loads presets, switches slots and undoes, and a host
// thread saves and restores the state and changes programs. Run under ThreadSanitizer, which must stay
// silent.
#include "ThreadRuns.h"

#include "processor/ParameterLayout.h"
#include "processor/Platform.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

namespace
{
// The processor's shape around the state manager, without the engine.
class StateProcessor : public juce::AudioProcessor
{
  public:
    // Stereo in and out. Members are built in declaration order (undoManager, apvts, platform), so
    // both references that platform takes refer to objects that already exist.
    StateProcessor()
        : juce::AudioProcessor(BusesProperties()
                                   .withInput("Input", juce::AudioChannelSet::stereo(), true)
                                   .withOutput("Output", juce::AudioChannelSet::stereo(), true)),
          apvts(*this, nullptr, "SOLK", marqen::createParameterLayout())
    {
    }

    const juce::String getName() const override { return "SOLK"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    // Gives the block and its MIDI to the platform first, then scales by mix as a percentage (40
    // gives a gain of 0.4), then applies the state-change fade with 60.0 as its last argument.
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        platform.onAudioBlock(buffer, midi, false);
        buffer.applyGain(apvts.getRawParameterValue("mix")->load() * 0.01f);
        platform.applyStateChangeFade(buffer, 0, 60.0);
    }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    // Programs and the saving and restoring of state all go through to the platform, so the host
    // thread reaches the same object that the message thread drives.
    int getNumPrograms() override { return platform.getNumPrograms(); }
    int getCurrentProgram() override { return platform.getCurrentProgram(); }
    void setCurrentProgram(int index) override { platform.setCurrentProgram(index); }
    const juce::String getProgramName(int index) override { return platform.getProgramName(index); }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock& data) override { platform.saveState(data); }
    void setStateInformation(const void* data, int size) override { platform.restoreState(data, size); }

    // Keeps at most 1 unit but never fewer than 100 transactions, so the history is bounded by the
    // transaction count.
    juce::UndoManager undoManager{1, 100};
    juce::AudioProcessorValueTreeState apvts;
    marqen::Platform platform{*this, apvts, undoManager};
};

// Both channels carry the same sine of amplitude 0.9. Each block also brings one controller-74
// message on channel 1 at sample 0, whose value steps with block % 128 within 0..127 (block 130
// sends 2).
void runAudio(StateProcessor& processor, const std::atomic<bool>& running)
{
    juce::AudioBuffer<float> buffer(2, 64);
    juce::MidiBuffer midi;
    for (int block = 0; running.load(); ++block)
    {
        for (int i = 0; i < 64; ++i)
            for (int c = 0; c < 2; ++c)
                buffer.setSample(c, i, 0.9f * std::sin(0.05f * static_cast<float>(block * 64 + i)));
        // Cleared so that each block carries exactly one event, whatever the last call left in the
        // reused buffer.
        midi.clear();
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 74, block % 128), 0);
        processor.processBlock(buffer, midi);
        std::this_thread::sleep_for(std::chrono::microseconds(700));
    }
}

// Acts as a host on its own thread: it saves state every round, restores it on rounds 0, 3, 6 and
// so on, and steps through programs by round % count, which needs at least one program.
void runHost(StateProcessor& processor, const std::atomic<bool>& running)
{
    for (int round = 0; running.load(); ++round)
    {
        juce::MemoryBlock state;
        processor.getStateInformation(state);
        if (round % 3 == 0)
            processor.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        processor.setCurrentProgram(round % processor.getNumPrograms());
        std::this_thread::sleep_for(std::chrono::milliseconds(7));
    }
}

// Seven actions in turn, with 4 ms of dispatching after each so that the platform's timers and
// posted messages run between them.
void runMessageThread(StateProcessor& processor, double seconds)
{
    auto& platform = processor.platform;
    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    for (int round = 0; juce::Time::getMillisecondCounterHiRes() < end; ++round)
    {
        switch (round % 7)
        {
        case 0:
            platform.loadFactoryPreset(round % platform.getNumPrograms(), false);
            break;
        case 1:
            // Alternates slots across passes: round 1 selects B, round 8 selects A.
            platform.selectSlot(round % 2);
            break;
        case 2:
            platform.undo();
            break;
        case 3:
            platform.redo();
            break;
        case 4:
            platform.copySlotToOther();
            break;
        case 5:
            // Alternates direction across passes: round 5 steps back, round 12 steps forward.
            platform.step(round % 2 == 0 ? 1 : -1);
            break;
        default:
            platform.setUiScale(1.0f + 0.1f * static_cast<float>(round % 5));
            break;
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil(4);
    }
}
} // namespace

bool runStateThreads(double seconds)
{
    StateProcessor processor;
    processor.setRateAndBufferSizeDetails(48000.0, 64);
    // Arms MIDI learn on mix before audio starts, so the controller messages from runAudio arrive
    // while the learn is armed.
    processor.platform.midiLearn.startLearn("mix");

    std::atomic<bool> running{true};
    std::thread audio([&] { runAudio(processor, running); });
    std::thread host([&] { runHost(processor, running); });
    runMessageThread(processor, seconds);
    running = false;
    audio.join();
    host.join();
    // Both threads are joined, so the deferred work left is drained here and the checks below read
    // a settled state.
    processor.platform.drainDeferred();

    bool finite = true;
    // The only pass condition is that every parameter value is finite; the preset name and the
    // generation are printed to look at.
    for (auto* parameter : processor.getParameters())
        finite = finite && std::isfinite(parameter->getValue());
    std::printf("state threads: preset \"%s\", requested generation %d\n",
                processor.platform.getPresetName().toRawUTF8(),
                processor.platform.fader.requestedGeneration.load());
    return finite;
}
