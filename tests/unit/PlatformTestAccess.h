#pragma once

#include "processor/Platform.h"
#include "processor/SolkProcessor.h"

#include <cmath>

namespace marqen
{
// Reaches the state manager's private load and moves its clocks, so waits and time-outs are tested without
// sleeping.
struct PlatformTestAccess
{
    static void load(Platform& p, const Platform::Target& target) { p.load(target); }
    static void pretendLastBlockWas(Platform& p, double msAgo)
    {
        p.lastBlockMs.store(Platform::nowMs() - msAgo);
    }
    static void pretendWaitBegan(Platform& p, double msAgo) { p.waitStartMs = Platform::nowMs() - msAgo; }
    static int rawCurrentProgram(const Platform& p) { return p.currentProgram.load(); }
};
} // namespace marqen

namespace statetest
{
// A value set as a host sets it: no gesture.
inline void setPlain(juce::AudioProcessorValueTreeState& state, const char* id, float plain)
{
    auto* parameter = state.getParameter(id);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(plain));
}

// A value set as the user sets it: inside a change gesture, as the editor, its menus and MIDI learn do.
inline void editPlain(juce::AudioProcessorValueTreeState& state, const char* id, float plain)
{
    auto* parameter = state.getParameter(id);
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost(parameter->convertTo0to1(plain));
    parameter->endChangeGesture();
}

inline float plainOf(juce::AudioProcessorValueTreeState& state, const char* id)
{
    return state.getRawParameterValue(id)->load();
}

// A processor that has been prepared and is fed a loud sine, so its state manager counts the audio as
// running.
struct RunningProcessor
{
    explicit RunningProcessor(double rate = 48000.0, int block = 64) : sampleRate(rate), blockSize(block)
    {
        processor.setRateAndBufferSizeDetails(sampleRate, blockSize);
        processor.prepareToPlay(sampleRate, blockSize);
    }

    // Processes one block of the given length and returns it.
    const juce::AudioBuffer<float>& process(int numSamples)
    {
        buffer.setSize(2, numSamples, false, false, true);
        for (int i = 0; i < numSamples; ++i, ++phase)
            for (int c = 0; c < 2; ++c)
                buffer.setSample(c, i,
                                 0.9f * std::sin(2.0f * 3.14159265f * 110.0f * phase / (float)sampleRate));
        juce::MidiBuffer midi;
        processor.processBlock(buffer, midi);
        return buffer;
    }
    void processBlocks(int count)
    {
        for (int i = 0; i < count; ++i)
            process(blockSize);
    }
    juce::UndoManager& undoManager() { return processor.undoManager; }
    float gain() const { return processor.platform.fader.gain.load(); }

    SolkProcessor processor;
    marqen::Platform& platform = processor.platform;
    juce::AudioProcessorValueTreeState& state = processor.apvts;
    double sampleRate;
    int blockSize;
    juce::AudioBuffer<float> buffer;
    long phase = 0;
};
} // namespace statetest
