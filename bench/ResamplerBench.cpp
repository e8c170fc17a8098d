#include "engine/OversamplingStage.h"
#include "engine/StereoHalfband.h"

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

// Both channels at 2x through the two-channel pair, per host sample frame.
void stereoTwoTimesRoundTrip(benchmark::State& state)
{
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
}
BENCHMARK(stereoTwoTimesRoundTrip);

} // namespace
