#include "engine/OversamplingStage.h"
#include "engine/StereoHalfband.h"
#include "engine/VectorPath.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int32_t kBlock = 512;

std::vector<float> noiseLikeSignal()
{
    std::vector<float> x(kBlock);
    for (int32_t i = 0; i < kBlock; ++i)
        x[static_cast<size_t>(i)] =
            0.5f * std::sin(0.37f * static_cast<float>(i)) + 0.2f * std::sin(2.1f * i);
    return x;
}

// One channel up to the internal rate and back, per host sample.
void monoRoundTrip(benchmark::State& state)
{
    solk::OversamplingStage stage;
    stage.prepare(kBlock);
    stage.setFactor(static_cast<int32_t>(state.range(0)));
    const std::vector<float> input = noiseLikeSignal();
    std::vector<float> output(kBlock);
    for (auto _ : state)
    {
        stage.upsample(input.data(), kBlock);
        stage.downsample(output.data(), kBlock);
        benchmark::DoNotOptimize(output.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(monoRoundTrip)->Arg(1)->Arg(2)->Arg(4);

// Arg: 0 SSE2 kernels, 1 AVX2, 2 AVX2 with AVX-512VL registers (each as far as the processor has it).
solk::VectorPath vectorPathArgument(const benchmark::State& state)
{
    return static_cast<solk::VectorPath>(state.range(0));
}

// Both channels at 2x through the two-channel pair, per host sample frame.
void stereoTwoTimesRoundTrip(benchmark::State& state)
{
    solk::limitVectorPath(vectorPathArgument(state));
    solk::StereoHalfband pair;
    pair.load();
    const std::vector<float> input = noiseLikeSignal();
    std::vector<float> up0(2 * kBlock), up1(2 * kBlock), out0(kBlock), out1(kBlock);
    for (auto _ : state)
    {
        pair.upsample(input.data(), input.data(), up0.data(), up1.data(), kBlock);
        pair.downsample(up0.data(), up1.data(), out0.data(), out1.data(), kBlock);
        benchmark::DoNotOptimize(out0.data());
        benchmark::DoNotOptimize(out1.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
    solk::limitVectorPath(solk::supportedVectorPath());
}
BENCHMARK(stereoTwoTimesRoundTrip)->ArgName("wide")->Arg(0)->Arg(1)->Arg(2);

// The 2x dry path of both channels: up and straight back down, per host sample frame.
void stereoTwoTimesDryPath(benchmark::State& state)
{
    solk::limitVectorPath(vectorPathArgument(state));
    solk::StereoHalfband pair;
    pair.load();
    const std::vector<float> input = noiseLikeSignal();
    std::vector<float> samples0(kBlock), samples1(kBlock);
    for (auto _ : state)
    {
        samples0 = input;
        samples1 = input;
        pair.interpolateAndDecimate(samples0.data(), samples1.data(), kBlock);
        benchmark::DoNotOptimize(samples0.data());
        benchmark::DoNotOptimize(samples1.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
    solk::limitVectorPath(solk::supportedVectorPath());
}
BENCHMARK(stereoTwoTimesDryPath)->ArgName("wide")->Arg(0)->Arg(1)->Arg(2);

} // namespace
