/*
 * Tests withinLimits, which turns any DspParams, including NaN, infinite or out-of-range values,
 * into usable settings while keeping values in range exactly. Further tests check that the input
 * meter drops non-finite and huge samples and sums squares in a fixed order, and that processBlock
 * splits long blocks into chunks and processes only the first two of three channels.
 */
#include "engine/CompressorEngine.h"
#include "engine/ParameterLimits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace solk
{

namespace
{
// Shorthand for the non-finite values fed into both the parameters and the audio.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
} // namespace

// Non-finite floats fall back to their defaults. Out-of-range integers are clamped or replaced:
// ratioMode 7 and colour −1 become the defaults, oversampling 8 becomes 2, externalSidechain 3 and
// scListen 200 become 1, stereoMode 9 becomes 0, and a NaN high-pass becomes 0 (off).
TEST(ParameterLimits, UnsafeValuesBecomeUsableOnes)
{
    DspParams p;
    p.inputGainDb = kNaN;
    p.colourDriveDb = kInf;
    p.outputGainDb = -kInf;
    p.attackMs = 0.0f;
    p.releaseMs = -5.0f;
    p.ratioMode = 7;
    p.mix = kNaN;
    p.colour = -1;
    p.oversampling = 8;
    p.scHpfHz = kNaN;
    p.externalSidechain = 3;
    p.scListen = 200;
    p.stereoMode = 9;
    const DspParams defaults;
    const DspParams q = withinLimits(p);
    EXPECT_EQ(q.inputGainDb, defaults.inputGainDb);
    EXPECT_EQ(q.colourDriveDb, defaults.colourDriveDb);
    EXPECT_EQ(q.outputGainDb, defaults.outputGainDb);
    // Zero and negative times only need to become positive; the exact replacement is not pinned
    // down.
    EXPECT_GT(q.attackMs, 0.0f);
    EXPECT_GT(q.releaseMs, 0.0f);
    EXPECT_EQ(q.ratioMode, defaults.ratioMode);
    EXPECT_EQ(q.mix, defaults.mix);
    EXPECT_EQ(q.colour, defaults.colour);
    EXPECT_EQ(q.oversampling, 2);
    EXPECT_EQ(q.scHpfHz, 0.0f);
    EXPECT_EQ(q.externalSidechain, 1);
    EXPECT_EQ(q.scListen, 1);
    EXPECT_EQ(q.stereoMode, 0);
}

// Extreme but legal values, at the ends of each control's range, pass through unchanged.
TEST(ParameterLimits, ValuesTheControlsProduceAreKept)
{
    DspParams p;
    p.inputGainDb = 20.0f;
    p.colourDriveDb = -7.5f;
    p.outputGainDb = -12.0f;
    p.attackMs = 0.2f;
    p.releaseMs = 1200.0f;
    p.ratioMode = 4;
    p.mix = 0.25f;
    p.colour = 2;
    p.oversampling = 4;
    p.scHpfHz = 250.0f;
    p.stereoMode = 2;
    const DspParams q = withinLimits(p);
    EXPECT_EQ(q.inputGainDb, p.inputGainDb);
    EXPECT_EQ(q.colourDriveDb, p.colourDriveDb);
    EXPECT_EQ(q.outputGainDb, p.outputGainDb);
    EXPECT_EQ(q.attackMs, p.attackMs);
    EXPECT_EQ(q.releaseMs, p.releaseMs);
    EXPECT_EQ(q.ratioMode, p.ratioMode);
    EXPECT_EQ(q.mix, p.mix);
    EXPECT_EQ(q.colour, p.colour);
    EXPECT_EQ(q.oversampling, p.oversampling);
    EXPECT_EQ(q.scHpfHz, p.scHpfHz);
    EXPECT_EQ(q.stereoMode, p.stereoMode);
}

TEST(CompressorEngineMeters, InputMeterReadsSanitisedSamples)
{
    CompressorEngine engine;
    engine.prepare(48000.0, 64);
    engine.setParameters(DspParams{});
    std::vector<float> left(64, 0.5f), right(64, 0.5f);
    // One infinity, one NaN and one 1e30 sample. All three must be counted as zero.
    left[3] = kInf;
    right[9] = kNaN;
    right[10] = 1.0e30f;
    float* channels[] = {left.data(), right.data()};
    engine.processBlock(channels, 2, 64, nullptr, 0);
    EXPECT_TRUE(std::isfinite(engine.lastInputRms));
    // 125 of the 128 samples are 0.5, so the RMS is 0.5 × √(125/128) ≈ 0.494.
    EXPECT_NEAR(engine.lastInputRms, 0.5f * std::sqrt(125.0f / 128.0f), 1e-5f);
}

// The meter's sum runs in sample order, channel after channel, whatever the block length.
TEST(CompressorEngineMeters, InputMeterSumsSquaresInSampleOrder)
{
    // Lengths 1, 3, 7 and 61 are not multiples of 4. Exact equality below then catches any
    // summation that groups the samples in a different order.
    for (int32_t length : {1, 3, 4, 7, 61})
    {
        CompressorEngine engine;
        engine.prepare(48000.0, 64);
        engine.setParameters(DspParams{});
        std::vector<float> left(static_cast<size_t>(length)), right(static_cast<size_t>(length));
        for (int32_t i = 0; i < length; ++i)
        {
            left[static_cast<size_t>(i)] = 0.37f * std::sin(0.9f * static_cast<float>(i)) + 1.0e-3f;
            // Every fifth right sample, starting at i = 2, is NaN.
            right[static_cast<size_t>(i)] = i % 5 == 2 ? kNaN : -0.81f / static_cast<float>(i + 1);
        }
        float sum = 0.0f;
        for (const std::vector<float>* channel : {&left, &right})
            for (float x : *channel)
            {
                // The reference keeps a sample only when its magnitude is at most 1e6. NaN fails
                // the comparison and is dropped too.
                const float kept = std::fabs(x) <= 1.0e6f ? x : 0.0f;
                sum += kept * kept;
            }
        float* channels[] = {left.data(), right.data()};
        engine.processBlock(channels, 2, length, nullptr, 0);
        // EXPECT_EQ, not near: the engine's float sum must follow this order exactly.
        EXPECT_EQ(engine.lastInputRms, std::sqrt(sum / static_cast<float>(2 * length))) << length;
    }
}

TEST(CompressorEngineFrame, LongBlockRunsInChunksAndThreeChannelsProcessTwo)
{
    CompressorEngine engine;
    engine.prepare(48000.0, 32);
    engine.setParameters(DspParams{});
    // 97 samples against a prepared maximum of 32 force at least four chunks.
    const int n = 3 * 32 + 1;
    std::vector<float> a(n, 0.25f), b(n, 0.25f), c(n, 2.0f);
    float* channels[] = {a.data(), b.data(), c.data()};
    engine.processBlock(channels, 3, n, nullptr, 0);
    // The third channel is left untouched, and its 2.0 never reaches the output peak meter.
    EXPECT_EQ(c[n - 1], 2.0f);
    EXPECT_LT(engine.lastOutputPeak, 2.0f);
}

} // namespace solk
