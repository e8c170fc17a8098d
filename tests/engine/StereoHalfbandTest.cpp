#include "engine/DryDelay.h"
#include "engine/OversamplingStage.h"
#include "engine/StereoHalfband.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace solk
{

TEST(StereoHalfband, EqualsTwoMonoStagesBitForBit)
{
    constexpr int32_t kChunk = 48;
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
            input[0][i] = std::sin(0.21f * t) + (i == 7 ? 4.0f : 0.0f);
            input[1][i] = 0.5f * std::sin(2.9f * t);
        }
        stereo.upsample(input[0], input[1], up[0].data(), up[1].data(), kChunk);
        for (int c = 0; c < 2; ++c)
        {
            const float* monoUp = mono[c].upsample(input[c], kChunk);
            ASSERT_EQ(std::vector<float>(monoUp, monoUp + 2 * kChunk), up[c]) << chunk;
            // Something nonlinear in between, as the core would do.
            for (float& x : up[c])
                x = std::tanh(1.5f * x);
            std::copy(up[c].begin(), up[c].end(), mono[c].bufferA.begin());
        }
        float stereoOut[2][kChunk], monoOut[2][kChunk];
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
    for (DryDelay& d : dry)
    {
        d.prepare();
        d.configure(2);
    }
    for (int i = 0; i < 2000; ++i)
    {
        float s0 = std::sin(0.013f * static_cast<float>(i)), s1 = (i % 50 == 0) ? 1.0f : 0.0f;
        const float e0 = dry[0].process(s0), e1 = dry[1].process(s1);
        stereo.interpolateAndDecimate(s0, s1);
        ASSERT_EQ(s0, e0) << i;
        ASSERT_EQ(s1, e1) << i;
    }
}

} // namespace solk
