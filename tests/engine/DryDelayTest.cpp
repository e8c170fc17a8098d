/*
 * Checks that DryDelay, once prepared and configured for an oversampling factor, shifts a signal
 * by a whole number of samples: 0 at factor 1 and 74 at factor 4. The result must be the same
 * whether samples are fed one at a time or in place over uneven blocks. At factor 2 the output
 * must equal, bit for bit, what OversamplingStage gives after upsampling and then downsampling the
 * same input.
 */
#include "engine/DryDelay.h"
#include "engine/OversamplingStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace solk
{

namespace
{
// The offset and the i % 7 ramp make neighbouring samples differ, so an output that is one sample
// off fails the exact comparison.
std::vector<float> testSignal(size_t length)
{
    std::vector<float> x(length);
    for (size_t i = 0; i < length; ++i)
        x[i] = std::sin(0.1f * static_cast<float>(i)) + static_cast<float>(i % 7) * 0.01f + 0.2f;
    return x;
}
} // namespace

// One sample at a time, then in place over blocks shorter and longer than the delay and the buffer.
TEST(DryDelay, DelayPerFactor)
{
    struct Case
    {
        int32_t factor, delay;
    };
    const std::vector<float> input = testSignal(600);
    for (const Case c : {Case{1, 0}, Case{4, 74}})
    {
        DryDelay dry;
        dry.prepare();
        dry.configure(c.factor);
        EXPECT_EQ(dry.delay, c.delay);
        std::vector<float> output(input.size());
        for (size_t i = 0; i < input.size(); ++i)
            output[i] = dry.process(input[i]);
        // reset must clear the history, because the in-place pass is checked against the same
        // leading zeros as the per-sample pass.
        dry.reset();
        std::vector<float> inPlace = input;
        size_t start = 0;
        // These blocks sum to 452, so the call after the loop handles the last 148 of the 600
        // samples; 73 and 75 fall just under and just over the 74-sample delay.
        for (const size_t block : {1, 73, 75, 3, 300})
        {
            dry.processInPlace(inPlace.data() + start,
                               static_cast<int32_t>(std::min(block, input.size() - start)));
            start += block;
        }
        dry.processInPlace(inPlace.data() + start, static_cast<int32_t>(input.size() - start));
        for (size_t i = 0; i < input.size(); ++i)
        {
            // At factor 4, for example, output[0..73] must be 0 and output[74] must equal
            // input[0].
            const float expected =
                i < static_cast<size_t>(c.delay) ? 0.0f : input[i - static_cast<size_t>(c.delay)];
            ASSERT_EQ(output[i], expected) << c.factor << " " << i;
            ASSERT_EQ(inPlace[i], expected) << c.factor << " in place " << i;
        }
    }
}

TEST(DryDelay, TwoTimesMatchesTheWetFiltersExactly)
{
    const std::vector<float> input = testSignal(300);
    OversamplingStage wet;
    // One 300-sample block through the stage's up and down filters gives the reference that the
    // dry delay must reproduce.
    wet.prepare(static_cast<int32_t>(input.size()));
    wet.setFactor(2);
    wet.upsample(input.data(), static_cast<int32_t>(input.size()));
    std::vector<float> expected(input.size());
    wet.downsample(expected.data(), static_cast<int32_t>(input.size()));

    DryDelay dry;
    dry.prepare();
    dry.configure(2);
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_EQ(dry.process(input[i]), expected[i]) << i;
}

TEST(DryDelay, UnpreparedDelayPassesThrough)
{
    DryDelay dry;
    dry.configure(4);
    // Without prepare, even a configured factor of 4 produces no shift.
    EXPECT_EQ(dry.process(0.25f), 0.25f);
}

} // namespace solk
