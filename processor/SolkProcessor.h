/*
 * Declares the plugin's audio processor. It owns the parameter tree with its undo history, a
 * compressor engine, atomic level meters and a timer that carries latency changes from the audio
 * thread to the message thread. The audio thread leaves a new latency in pendingLatency and checks
 * reportedLatency, and the timer later calls applyPendingLatency on the message thread. Members
 * are built in declaration order, so platform, which is declared last, receives an apvts and an
 * undoManager that are already constructed.
 */
#pragma once

#include "engine/CompressorEngine.h"
#include "processor/HostStateTarget.h"
#include "processor/ParameterSnapshot.h"
#include "processor/Platform.h"
#include "services/SharedWorkers.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

class SolkProcessor : public juce::AudioProcessor, public marqen::HostStateTarget
{
  public:
    SolkProcessor();
    ~SolkProcessor() override;

    const juce::String getName() const override { return "SOLK"; }
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorParameter* getBypassParameter() const override { return bypassParameter; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int, const juce::String&) override {}

    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    marqen::hoststate::Refusal restoreHostState(const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    marqen::ParameterSnapshot makeParameterSnapshot() const;

    // Reports a latency that the audio thread left pending; called by the latency timer.
    void applyPendingLatency();

    void setSwitchParameter(const juce::String& parameterID, bool on);
    void setListenMode(const juce::String& parameterID, bool on);
    void clearListenModes();

    // The arguments are the most units to keep and the fewest transactions to keep, so with a unit
    // limit of 1 the history always keeps at least 100 transactions, whatever their size.
    juce::UndoManager undoManager{1, 100};
    juce::AudioProcessorValueTreeState apvts;

    // Meter values are atomics so that other threads can read them while the audio thread writes.
    // The dB levels start at -100 and gain reduction starts at 0.
    std::atomic<float> grDb{0.0f};
    std::atomic<float> outputDb{-100.0f};
    std::atomic<float> inputDb{-100.0f};
    std::atomic<double> clipHoldUntilMs{0.0};

    // Static, so one counter is shared by every instance in the process.
    static std::atomic<int> assetStoreUsers;

  private:
    // Its callback runs on the message thread, as juce::Timer callbacks do. It holds a reference,
    // so it must not outlive the processor; as a member it is destroyed with it.
    struct LatencyTimer : juce::Timer
    {
        explicit LatencyTimer(SolkProcessor& p) : processor(p) {}
        void timerCallback() override { processor.applyPendingLatency(); }
        SolkProcessor& processor;
    };

    static BusesProperties solkBuses();
    void runEngineBlock(juce::AudioBuffer<float>& buffer, bool forceBypass);
    void publishMeters();
    void reportLatency(int samples);

    juce::AudioParameterBool* bypassParameter = nullptr;
    std::atomic<float>* inputValue = nullptr;
    std::atomic<float>* ratioValue = nullptr;
    std::atomic<float>* punchValue = nullptr;
    std::atomic<float>* releaseValue = nullptr;
    std::atomic<float>* outputValue = nullptr;
    std::atomic<float>* mixValue = nullptr;
    std::atomic<float>* colourValue = nullptr;
    std::atomic<float>* autogainValue = nullptr;
    std::atomic<float>* schpfValue = nullptr;
    std::atomic<float>* scsourceValue = nullptr;
    std::atomic<float>* stmodeValue = nullptr;
    std::atomic<float>* osValue = nullptr;
    std::atomic<float>* deltaValue = nullptr;
    std::atomic<float>* sclistenValue = nullptr;

    solk::CompressorEngine engine;
    std::atomic<int> pendingLatency{-1};
    // The framework's reported latency is a plain int written on the message thread; the audio thread
    // compares against this copy instead.
    std::atomic<int> reportedLatency{0};
    // Declared after pendingLatency and reportedLatency, so both exist before the timer can fire
    // and are destroyed after it.
    LatencyTimer latencyTimer{*this};
    orbel::online::SharedWorkersRegistration sharedWorkers;

  public:
    // Declared after apvts and undoManager, so both are built before platform is constructed from
    // them and are destroyed after it.
    marqen::Platform platform{*this, apvts, undoManager};

  private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SolkProcessor)
};
