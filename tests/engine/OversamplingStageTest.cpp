/*
 * Tests OversamplingStage by going up and straight back down with nothing in between, as roundTrip
 * does. For factors 1, 2 and 4 it checks where an impulse peaks and that its response sums to one,
 * and that factor 1 passes samples unchanged. It also checks that chunk sizes and reset leave the
 * result exactly unchanged, that unsupported factors fall back to 1, and the measured 2x latency.
 */
#include "engine/OversamplingLatency.h"
#include "engine/OversamplingStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace solk
{

namespace
{
// The block size passed to prepare; no chunk length used below is longer than this.
constexpr int32_t kMaxBlock = 64;

// Up and straight back down in chunks of the given lengths (cycled), as the engine does with the core idle.
std::vector<float> roundTrip(OversamplingStage& stage, const std::vector<float>& input,
                             const std::vector<int32_t>& chunkLengths)
{
    std::vector<float> output(input.size());
    size_t chunk = 0;
    for (size_t position = 0; position < input.size(); ++chunk)
    {
        const int32_t n = std::min<int32_t>(chunkLengths[chunk % chunkLengths.size()],
                                            static_cast<int32_t>(input.size() - position));
        stage.upsample(input.data() + position, n);
        stage.downsample(output.data() + position, n);
        position += static_cast<size_t>(n);
    }
    return output;
}

std::vector<float> impulse(size_t length)
{
    std::vector<float> x(length, 0.0f);
    x[0] = 1.0f;
    return x;
}

// Returns the stage by value after prepare and setFactor, so every test starts from a freshly
// prepared stage.
OversamplingStage preparedStage(int32_t factor)
{
    OversamplingStage stage;
    stage.prepare(kMaxBlock);
    stage.setFactor(factor);
    return stage;
}
} // namespace

TEST(OversamplingLatency, TwoTimesIsMeasuredFromTheFilters)
{
    EXPECT_EQ(measureIirLatency(), 5);
    EXPECT_EQ(oversamplingLatency(2), 5);
}

TEST(OversamplingStage, ImpulseThroughEachFactor)
{
    struct Case
    {
        int32_t factor;
        size_t peak;
    };
    // A response summing to 1 means unity gain at DC; for factor 4 the response must also be
    // symmetric about its peak at 74, which is the linear phase of the FIR chain.
    for (const Case c : {Case{1, 0}, Case{2, 6}, Case{4, 74}})
    {
        OversamplingStage stage = preparedStage(c.factor);
        const std::vector<float> response = roundTrip(stage, impulse(512), {kMaxBlock});
        double sum = 0.0;
        size_t peak = 0;
        for (size_t i = 0; i < response.size(); ++i)
        {
            sum += response[i];
            // Strict comparison keeps the first of two equal peaks.
            if (std::fabs(response[i]) > std::fabs(response[peak]))
                peak = i;
        }
        EXPECT_EQ(peak, c.peak) << c.factor;
        EXPECT_NEAR(sum, 1.0, 1e-6) << c.factor;
        if (c.factor == 4)
            for (size_t d = 1; d <= 74; ++d)
                EXPECT_NEAR(response[74 - d], response[74 + d], 1e-6) << d;
    }
}

TEST(OversamplingStage, FactorOneIsTheIdentity)
{
    OversamplingStage stage = preparedStage(1);
    std::vector<float> input(200);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = std::sin(0.37f * static_cast<float>(i)) * 3.0f;
    // Exact equality: at factor 1 the round trip must not even round the samples.
    EXPECT_EQ(roundTrip(stage, input, {kMaxBlock}), input);
}

TEST(OversamplingStage, ChunkingAndResetDoNotChangeTheResult)
{
    std::vector<float> input(700);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = std::sin(0.05f * static_cast<float>(i)) + 0.3f * std::sin(2.7f * static_cast<float>(i));
    for (int32_t factor : {2, 4})
    {
        OversamplingStage whole = preparedStage(factor);
        const std::vector<float> reference = roundTrip(whole, input, {kMaxBlock});
        OversamplingStage chunked = preparedStage(factor);
        // Cycling chunks of 1, 17, 64, 3 and 40 must give the same samples as 64-sample blocks, so
        // no output may depend on where blocks begin; after reset the stage must then behave
        // exactly as a freshly prepared one.
        EXPECT_EQ(roundTrip(chunked, input, {1, 17, 64, 3, 40}), reference) << factor;
        chunked.reset();
        EXPECT_EQ(roundTrip(chunked, input, {kMaxBlock}), reference) << factor;
    }
}

TEST(OversamplingStage, UnknownFactorsSelectOne)
{
    // Zero, negative, in-between and too-large requests all fall back to factor 1.
    for (int32_t requested : {0, 3, 8, -2})
        EXPECT_EQ(preparedStage(requested).factor, 1) << requested;
}

} // namespace solk
