/*
 * Times the engine's small kernels per sample over one 512-value block. It sets the fast log2,
 * exp2 and tanh against the standard library, the detector as two scalar calls against one
 * four-lane call, and the six-coefficient allpass as two mono chains against one stereo chain.
 * Every benchmark reports kBlock items per iteration, so each pair compares directly.
 */
#include "engine/Allpass.h"
#include "engine/Detector.h"
#include "engine/DetectorVector.h"
#include "engine/FastMath.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int32_t kBlock = 512;

// The 1e-4 offset keeps every level above zero for log2 and the detector: at i = 0 the sine term
// is 0, so x[0] is exactly 1e-4, and the largest value is about 1.0001.
std::vector<float> levels()
{
    std::vector<float> x(kBlock);
    for (int32_t i = 0; i < kBlock; ++i)
        x[static_cast<size_t>(i)] = 1e-4f + std::fabs(std::sin(0.37f * static_cast<float>(i)));
    return x;
}

// The kernel is a template argument, so each one gets its own instantiation and can be inlined.
// DoNotOptimize keeps every result alive, so the loop is not removed.
template <float (*F)(float)> void scalarKernel(benchmark::State& state)
{
    const std::vector<float> input = levels();
    for (auto _ : state)
        for (const float x : input)
            benchmark::DoNotOptimize(F(x));
    state.SetItemsProcessed(state.iterations() * kBlock);
}

// These wrappers give each overloaded standard function one plain float(float) address that can
// serve as the template argument of scalarKernel.
float libraryLog2(float x)
{
    return std::log2(x);
}
float libraryExp2(float x)
{
    return std::exp2(x);
}
float libraryTanh(float x)
{
    return std::tanh(x);
}
BENCHMARK(scalarKernel<solk::fastLog2>);
BENCHMARK(scalarKernel<libraryLog2>);
BENCHMARK(scalarKernel<solk::fastExp2>);
BENCHMARK(scalarKernel<libraryExp2>);
BENCHMARK(scalarKernel<solk::fastTanh>);
BENCHMARK(scalarKernel<libraryTanh>);

// Builds the gain curves and one ratio slot for the given mode, with ballistics computed for a 96
// kHz rate.
struct DetectorFixture
{
    solk::GainCurveSet curves;
    solk::ModeMakeupTable makeup{};
    solk::RatioSlot slot;
    explicit DetectorFixture(int32_t mode)
    {
        solk::buildGainCurves(curves, makeup);
        slot.mode = mode;
        slot.preset = solk::detectorPreset(mode);
        slot.ballistics = solk::computeBallistics(slot.preset, 2.8f, 220.0f, 96000.0);
    }
};

// Both channels of one slot, per stereo sample frame.
void detectorScalarPair(benchmark::State& state)
{
    const auto f = std::make_unique<DetectorFixture>(static_cast<int32_t>(state.range(0)));
    const std::vector<float> input = levels();
    solk::DetectorState left, right;
    for (auto _ : state)
        for (const float r : input)
        {
            // The right channel gets half the left level, so the two detector states follow
            // different signals, as a real stereo pair would.
            benchmark::DoNotOptimize(solk::runDetector(r, f->slot, left, f->curves, 0.5f));
            benchmark::DoNotOptimize(solk::runDetector(0.5f * r, f->slot, right, f->curves, 0.5f));
        }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
// Modes 0 to 4, one run each.
BENCHMARK(detectorScalarPair)->DenseRange(0, 4);

void detectorFourWide(benchmark::State& state)
{
    const auto f = std::make_unique<DetectorFixture>(static_cast<int32_t>(state.range(0)));
    const std::vector<float> input = levels();
    const solk::BallisticsCoefficients4 k = solk::broadcastBallistics(f->slot.ballistics);
    // The hold flag is worked out once, outside the loop, from the slot's ballistics.
    const bool hold = f->slot.ballistics.holdRatio > 0.0f;
    // The four lanes carry the same left/right pair as detectorScalarPair twice over (r, r/2, r,
    // r/2). Items are counted per frame, as in the scalar version.
    solk::DetectorState4 st = solk::loadDetectorPair({}, {});
    for (auto _ : state)
        for (const float r : input)
            benchmark::DoNotOptimize(solk::runDetector4(st, _mm_setr_ps(r, 0.5f * r, r, 0.5f * r),
                                                        f->slot.preset, k, hold, f->curves, f->slot.mode,
                                                        0.5f));
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(detectorFourWide)->DenseRange(0, 4);

// Both chain benchmarks are set up with these same six coefficients, so they run identical
// filters.
const double kSixCoefficients[] = {0.06771581, 0.2391647, 0.4484991, 0.6448325, 0.8119810, 0.9619006};

void allpassTwoMonoChains(benchmark::State& state)
{
    solk::MonoAllpassChain a, b;
    a.setup(kSixCoefficients, 6);
    b.setup(kSixCoefficients, 6);
    const std::vector<float> input = levels();
    for (auto _ : state)
        for (const float x : input)
        {
            benchmark::DoNotOptimize(a.process(x));
            benchmark::DoNotOptimize(b.process(-x));
        }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(allpassTwoMonoChains);

void allpassStereoChain(benchmark::State& state)
{
    solk::StereoAllpassChain chain;
    chain.setup(kSixCoefficients, 6);
    const std::vector<float> input = levels();
    for (auto _ : state)
        for (const float x : input)
        {
            // The stereo chain works in place on doubles. The right input is the negated sample,
            // as the second mono chain gets.
            double l = x, r = -x;
            chain.process(l, r);
            benchmark::DoNotOptimize(l);
            benchmark::DoNotOptimize(r);
        }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(allpassStereoChain);

} // namespace
