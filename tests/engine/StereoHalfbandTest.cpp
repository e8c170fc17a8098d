/*
 * Checks StereoHalfband, which handles both channels at once, against per-channel references. Its
 * 2x up and down path must equal two mono OversamplingStage objects at factor 2 bit for bit, with
 * a nonlinear step in between. Its dry path must equal two DryDelay objects configured for 2x, for
 * single samples and for runs of any length.
 */
#include "engine/DryDelay.h"
#include "engine/OversamplingStage.h"
#include "engine/StereoHalfband.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace solk
{

namespace
{
// Each dry delay is prepared first and then configured for factor 2.
void prepareAt2x(DryDelay (&dry)[2])
{
    for (DryDelay& d : dry)
    {
        d.prepare();
        d.configure(2);
    }
}
} // namespace

TEST(StereoHalfband, EqualsTwoMonoStagesBitForBit)
{
    constexpr int32_t kChunk = 148; // longer than one pass of the chains
    StereoHalfband stereo;
    stereo.load();
    OversamplingStage mono[2];
    for (OversamplingStage& stage : mono)
    {
        stage.prepare(kChunk);
        stage.setFactor(2);
    }
    std::vector<float> up[2] = {std::vector<float>(2 * kChunk), std::vector<float>(2 * kChunk)};
    for (int chunk = 0; chunk < 20; ++chunk)
    {
        float input[2][kChunk];
        for (int i = 0; i < kChunk; ++i)
        {
            const float t = static_cast<float>(chunk * kChunk + i);
            // The channels use different frequencies, and channel 0 has a spike in every chunk, so
            // any mixing between channels or lanes shows up as a mismatch.
            input[0][i] = std::sin(0.21f * t) + (i == 7 ? 4.0f : 0.0f);
            input[1][i] = 0.5f * std::sin(2.9f * t);
        }
        stereo.upsample(input[0], input[1], up[0].data(), up[1].data(), kChunk);
        for (int c = 0; c < 2; ++c)
        {
            // The mono stage returns a pointer to its own 2x buffer, which is compared with the
            // stereo output for this channel.
            const float* monoUp = mono[c].upsample(input[c], kChunk);
            ASSERT_EQ(std::vector<float>(monoUp, monoUp + 2 * kChunk), up[c]) << chunk;
            // Something nonlinear in between, as the core would do.
            for (float& x : up[c])
                x = std::tanh(1.5f * x);
            // The mono stage's downsample reads its own bufferA, so the shaped samples are copied
            // there; both sides then filter the same data.
            std::copy(up[c].begin(), up[c].end(), mono[c].bufferA.begin());
        }
        float stereoOut[2][kChunk], monoOut[2][kChunk];
        // The stereo stage takes explicit input pointers, unlike the mono stage.
        stereo.downsample(up[0].data(), up[1].data(), stereoOut[0], stereoOut[1], kChunk);
        for (int c = 0; c < 2; ++c)
        {
            mono[c].downsample(monoOut[c], kChunk);
            for (int i = 0; i < kChunk; ++i)
                ASSERT_EQ(stereoOut[c][i], monoOut[c][i]) << chunk << " " << i;
        }
    }
}

TEST(StereoHalfband, DryPathEqualsPerChannelDryDelay)
{
    StereoHalfband stereo;
    stereo.load();
    DryDelay dry[2];
    prepareAt2x(dry);
    for (int i = 0; i < 2000; ++i)
    {
        float s0 = std::sin(0.013f * static_cast<float>(i)), s1 = (i % 50 == 0) ? 1.0f : 0.0f;
        const float e0 = dry[0].process(s0), e1 = dry[1].process(s1);
        // Works in place on s0 and s1, which then hold the delayed samples.
        stereo.interpolateAndDecimate(s0, s1);
        ASSERT_EQ(s0, e0) << i;
        ASSERT_EQ(s1, e1) << i;
    }
}

TEST(StereoHalfband, DryPathInRunsEqualsPerChannelDryDelay)
{
    StereoHalfband stereo;
    stereo.load();
    DryDelay dry[2];
    prepareAt2x(dry);
    int i = 0;
    // Runs shorter than the chains, one sample, and longer than a pass of the chains.
    for (int length : {1, 3, 5, 6, 7, 300, 2, 129, 128, 11})
    {
        std::vector<float> run[2] = {std::vector<float>(static_cast<size_t>(length)),
                                     std::vector<float>(static_cast<size_t>(length))};
        std::vector<float> expected[2] = {run[0], run[1]};
        for (int k = 0; k < length; ++k, ++i)
        {
            run[0][static_cast<size_t>(k)] = std::sin(0.013f * static_cast<float>(i));
            run[1][static_cast<size_t>(k)] = (i % 50 == 0) ? 1.0f : 0.0f;
            for (int c = 0; c < 2; ++c)
                expected[c][static_cast<size_t>(k)] = dry[c].process(run[c][static_cast<size_t>(k)]);
        }
        // The run form also works in place; its state must carry across runs of any length, so the
        // concatenated output matches the per-sample delays.
        stereo.interpolateAndDecimate(run[0].data(), run[1].data(), length);
        ASSERT_EQ(run[0], expected[0]) << length;
        ASSERT_EQ(run[1], expected[1]) << length;
    }
}

} // namespace solk
