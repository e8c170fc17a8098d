// The processor with its engine: the audio thread processes while the message thread reads the meters,
// switches the listen modes and changes the oversampling factor, whose latency the processor mirrors for the
// audio thread and reports from its timer.
#include "ThreadRuns.h"

#include "processor/ParameterIds.h"
#include "processor/SolkProcessor.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

namespace
{
constexpr int kBlock = 64;

// Feeds the processor from its own thread until running is cleared; the flag is read once per
// block, so the loop ends at most one block and one pause after the clear.
void runAudio(SolkProcessor& processor, const std::atomic<bool>& running)
{
    juce::AudioBuffer<float> buffer(processor.getTotalNumInputChannels(), kBlock);
    juce::MidiBuffer midi;
    for (int block = 0; running.load(); ++block)
    {
        // Each channel gets a sine of amplitude 1.2, above full scale, whose phase runs on across
        // blocks: block 2, sample 5, channel 1 reads 1.2 * sin(0.03 * 134).
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < kBlock; ++i)
                buffer.setSample(c, i, 1.2f * std::sin(0.03f * static_cast<float>(block * kBlock + i + c)));
        processor.processBlock(buffer, midi);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

// Sets a parameter by its normalised 0..1 value inside a begin/end gesture, as host automation
// does; the id must name a parameter of the tree, since the result is used directly.
void setNormalised(SolkProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.apvts.getParameter(id);
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost(value);
    parameter->endChangeGesture();
}

struct MeterReadings
{
    float highestGr = 0.0f;
    float highestOutput = -100.0f;
    int latencies = 0;
};

void runMessageThread(SolkProcessor& processor, double seconds, MeterReadings& readings)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    // The latency before the first round, so a change is counted only when the reported value
    // differs from the last one seen.
    int lastLatency = processor.getLatencySamples();
    for (int round = 0; juce::Time::getMillisecondCounterHiRes() < end; ++round)
    {
        readings.highestGr = std::max(readings.highestGr, processor.grDb.load());
        readings.highestOutput = std::max(readings.highestOutput, processor.outputDb.load());
        // Read and discarded, so the input meter and the clip hold are also loaded from this
        // thread while the audio thread runs.
        processor.inputDb.load();
        processor.clipHoldUntilMs.load();

        // Five actions in turn. Case 2 sets oversampling to (round % 3) / 2: round 2 gives 1.0,
        // round 7 gives 0.5 and round 12 gives 0, so the factor keeps moving.
        switch (round % 5)
        {
        case 0:
            processor.setListenMode(marqen::ids::delta, round % 10 == 0);
            break;
        case 1:
            processor.setListenMode(marqen::ids::sclisten, round % 3 == 0);
            break;
        case 2:
            setNormalised(processor, marqen::ids::os, static_cast<float>(round % 3) / 2.0f);
            break;
        case 3:
            processor.clearListenModes();
            break;
        default:
            setNormalised(processor, marqen::ids::ratio, static_cast<float>(round % 7) / 6.0f);
            processor.makeParameterSnapshot();
            break;
        }
        // Up to 6 ms of queued messages and timers, which gives the processor's timer the turns in
        // which it reports latency, just before the check below.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(6);
        if (processor.getLatencySamples() != lastLatency)
        {
            lastLatency = processor.getLatencySamples();
            ++readings.latencies;
        }
    }
}
} // namespace

bool runProcessorThreads(double seconds)
{
    SolkProcessor processor;
    processor.setRateAndBufferSizeDetails(48000.0, kBlock);
    processor.prepareToPlay(48000.0, kBlock);
    setNormalised(processor, marqen::ids::input, 1.0f);

    MeterReadings readings;
    std::atomic<bool> running{true};
    std::thread audio([&] { runAudio(processor, running); });
    runMessageThread(processor, seconds, readings);
    // Cleared only after the message loop returns; join then waits for the audio thread's current
    // block before the processor goes out of scope.
    running = false;
    audio.join();

    std::printf("processor threads: highest gain reduction %.1f dB, highest output %.1f dB, %d latency "
                "changes\n",
                readings.highestGr, readings.highestOutput, readings.latencies);
    // The meters moved and the latency followed the oversampling factor.
    return readings.highestGr > 0.5f && readings.highestOutput > -60.0f && readings.latencies > 0;
}
