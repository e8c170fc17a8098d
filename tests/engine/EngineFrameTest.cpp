/*
 * Checks how a requested oversampling factor maps to the factor used and to its latency in
 * samples. Also checks that an engine processing before prepare leaves audio untouched but still
 * fills its meters: constant ±0.5 input gives an RMS and a peak of 0.5 and no gain reduction.
 */
#include "engine/CompressorEngine.h"
#include "engine/OversamplingLatency.h"

#include <gtest/gtest.h>

#include <vector>

namespace solk
{

TEST(OversamplingLatency, FactorsAndMapping)
{
    struct Case
    {
        int requested, used, latency;
    };
    // Only 1, 2 and 4 are kept as asked; 8, 3 and 0 all fall back to 2 and its 5-sample latency.
    for (const Case c :
         {Case{1, 1, 0}, Case{2, 2, 5}, Case{4, 4, 74}, Case{8, 2, 5}, Case{3, 2, 5}, Case{0, 2, 5}})
    {
        EXPECT_EQ(usedOversamplingFactor(c.requested), c.used) << c.requested;
        EXPECT_EQ(oversamplingLatency(c.requested), c.latency) << c.requested;
    }
}

TEST(CompressorEngineFrame, UnpreparedEnginePassesAudioAndStillMeters)
{
    CompressorEngine engine;
    std::vector<float> left(64, 0.5f), right(64, -0.5f);
    float* channels[] = {left.data(), right.data()};
    engine.processBlock(channels, 2, 64, nullptr, 0);
    EXPECT_EQ(engine.lastMaxGrDb, 0.0f);
    EXPECT_FLOAT_EQ(engine.lastInputRms, 0.5f);
    EXPECT_FLOAT_EQ(engine.lastOutputPeak, 0.5f);
    EXPECT_EQ(left[10], 0.5f);
}

} // namespace solk
