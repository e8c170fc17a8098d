#include "engine/CompressorEngine.h"

#include <benchmark/benchmark.h>

#include <xmmintrin.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

// Host samples per second of the whole engine, stereo at 48 kHz. The counter "realtime" is how many times
// faster than real time one core runs it. The resamplers alone, the floor under these figures, are measured
// in ResamplerBench.cpp.

namespace
{

constexpr double kRate = 48000.0;
constexpr int32_t kSignalLength = 48000;

struct StereoSignal
{
    std::vector<float> left;
    std::vector<float> right;
    std::vector<float> key;

    explicit StereoSignal(float amplitude) : left(kSignalLength), right(kSignalLength), key(kSignalLength)
    {
        for (int32_t i = 0; i < kSignalLength; ++i)
        {
            const float t = static_cast<float>(i);
            const size_t k = static_cast<size_t>(i);
            left[k] = amplitude * (0.6f * std::sin(0.0131f * t) + 0.3f * std::sin(0.297f * t));
            right[k] = amplitude * (0.5f * std::sin(0.0173f * t) + 0.4f * std::sin(0.411f * t));
            key[k] = amplitude * std::sin(0.0071f * t);
        }
    }
};

// Processes `block`-sample host blocks from a looped one-second signal; returns the number of host samples.
template <typename BeforeBlock>
int64_t runBlocks(benchmark::State& state, solk::CompressorEngine& engine, StereoSignal& signal,
                  int32_t block, bool sidechain, BeforeBlock&& beforeBlock)
{
    std::vector<float> left(static_cast<size_t>(block)), right(static_cast<size_t>(block));
    float* io[] = {left.data(), right.data()};
    int64_t processed = 0;
    int32_t position = 0;
    for (auto _ : state)
    {
        if (position + block > kSignalLength)
            position = 0;
        std::copy_n(signal.left.begin() + position, block, left.begin());
        std::copy_n(signal.right.begin() + position, block, right.begin());
        const float* side[] = {signal.key.data() + position};
        beforeBlock(engine, processed);
        engine.processBlock(io, 2, block, sidechain ? side : nullptr, sidechain ? 1 : 0);
        benchmark::DoNotOptimize(left.data());
        position += block;
        processed += block;
    }
    return processed;
}

// Runs the engine over the looped signal until its slow ramps (the 300 ms auto gain above all) have landed,
// so that a steady figure measures the steady engine.
void settle(solk::CompressorEngine& engine, const StereoSignal& signal, int32_t block, bool sidechain)
{
    constexpr int32_t kSettleSeconds = 8;
    std::vector<float> left(static_cast<size_t>(block)), right(static_cast<size_t>(block));
    float* io[] = {left.data(), right.data()};
    for (int32_t position = 0, done = 0; done < kSettleSeconds * kSignalLength; done += block)
    {
        if (position + block > kSignalLength)
            position = 0;
        std::copy_n(signal.left.begin() + position, block, left.begin());
        std::copy_n(signal.right.begin() + position, block, right.begin());
        const float* side[] = {signal.key.data() + position};
        engine.processBlock(io, 2, block, sidechain ? side : nullptr, sidechain ? 1 : 0);
        position += block;
    }
}

void report(benchmark::State& state, int64_t processed)
{
    state.SetItemsProcessed(processed);
    state.counters["realtime"] =
        benchmark::Counter(static_cast<double>(processed) / kRate, benchmark::Counter::kIsRate);
}

solk::DspParams settings(int32_t factor, int32_t colour, int32_t ratioMode, bool sidechain)
{
    solk::DspParams p;
    p.oversampling = factor;
    p.colour = colour;
    p.ratioMode = ratioMode;
    p.externalSidechain = sidechain ? 1 : 0;
    return p;
}

// Args: factor, colour (0 CLEAN, 1 H2, 2 H3), ratio mode, sidechain, block length.
void steadyEngine(benchmark::State& state)
{
    const int32_t block = static_cast<int32_t>(state.range(4));
    const bool sidechain = state.range(3) != 0;
    const solk::DspParams p =
        settings(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)),
                 static_cast<int32_t>(state.range(2)), sidechain);
    solk::CompressorEngine engine;
    engine.prepare(kRate, block);
    engine.setParameters(p);
    StereoSignal signal(1.0f);
    settle(engine, signal, block, sidechain);
    const int64_t processed = runBlocks(state, engine, signal, block, sidechain,
                                        [&](solk::CompressorEngine& e, int64_t) { e.setParameters(p); });
    report(state, processed);
}
BENCHMARK(steadyEngine)
    ->ArgNames({"factor", "colour", "ratio", "sidechain", "block"})
    ->ArgsProduct({{1, 2, 4}, {0, 1, 2}, {0, 1, 2, 3, 4}, {0, 1}, {512, 64}})
    ->MinTime(0.05);

// Every control moves every block and the ratio mode switches every 40 ms; the counter "worstBlockUs" is the
// slowest block seen, the figure that decides whether a host's deadline holds.
void movingControls(benchmark::State& state)
{
    const int32_t block = static_cast<int32_t>(state.range(1));
    const int32_t factor = static_cast<int32_t>(state.range(0));
    solk::CompressorEngine engine;
    engine.prepare(kRate, block);
    engine.setParameters(settings(factor, 1, 1, false));
    StereoSignal signal(1.0f);
    double worstSeconds = 0.0;
    const int64_t samplesPerSwitch = static_cast<int64_t>(kRate * 0.04);
    auto move = [&](solk::CompressorEngine& e, int64_t processed)
    {
        const int64_t blockIndex = processed / block;
        const float phase = static_cast<float>(blockIndex % 64) / 64.0f;
        solk::DspParams p = settings(factor, static_cast<int32_t>(blockIndex / 8 % 3),
                                     static_cast<int32_t>(processed / samplesPerSwitch % 5), false);
        p.inputGainDb = -10.0f + 30.0f * phase;
        p.colourDriveDb = -7.5f + 19.5f * phase;
        p.outputGainDb = -12.0f + 24.0f * phase;
        p.attackMs = 0.2f + 39.8f * phase;
        p.releaseMs = 1200.0f - 1160.0f * phase;
        p.mix = phase;
        p.scHpfHz = phase < 0.5f ? 0.0f : 30.0f + 220.0f * phase;
        p.stereoMode = static_cast<int32_t>(blockIndex / 16 % 2); // weights only; mid/side waits for a fade
        e.setParameters(p);
    };
    std::vector<float> left(static_cast<size_t>(block)), right(static_cast<size_t>(block));
    float* io[] = {left.data(), right.data()};
    int64_t processed = 0;
    for (auto _ : state)
    {
        const size_t at = static_cast<size_t>(processed % (kSignalLength - block));
        std::copy_n(signal.left.begin() + static_cast<std::ptrdiff_t>(at), block, left.begin());
        std::copy_n(signal.right.begin() + static_cast<std::ptrdiff_t>(at), block, right.begin());
        const auto start = std::chrono::steady_clock::now();
        move(engine, processed);
        engine.processBlock(io, 2, block, nullptr, 0);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        worstSeconds = std::max(worstSeconds, took.count());
        benchmark::DoNotOptimize(left.data());
        processed += block;
    }
    report(state, processed);
    state.counters["worstBlockUs"] = worstSeconds * 1e6;
}
BENCHMARK(movingControls)->ArgNames({"factor", "block"})->ArgsProduct({{1, 2, 4}, {512, 64}})->MinTime(0.2);

// Silence after a loud passage, with the processor's flush-to-zero and denormals-are-zero on (1) or off (0):
// the engine's own flushing keeps the two close.
void silence(benchmark::State& state)
{
    const unsigned savedCsr = _mm_getcsr();
    const unsigned flushBits = 0x8040; // FTZ | DAZ
    _mm_setcsr(state.range(1) != 0 ? (savedCsr | flushBits) : (savedCsr & ~flushBits));
    const int32_t factor = static_cast<int32_t>(state.range(0));
    const solk::DspParams p = settings(factor, 2, 3, false);
    solk::CompressorEngine engine;
    engine.prepare(kRate, 512);
    engine.setParameters(p);
    StereoSignal loud(1.0f);
    std::vector<float> left(loud.left), right(loud.right);
    float* io[] = {left.data(), right.data()};
    engine.processBlock(io, 2, kSignalLength, nullptr, 0);
    StereoSignal quiet(0.0f);
    const int64_t processed = runBlocks(state, engine, quiet, 512, false,
                                        [&](solk::CompressorEngine& e, int64_t) { e.setParameters(p); });
    report(state, processed);
    _mm_setcsr(savedCsr);
}
BENCHMARK(silence)->ArgNames({"factor", "ftz"})->ArgsProduct({{1, 2, 4}, {1, 0}})->MinTime(0.2);

} // namespace
