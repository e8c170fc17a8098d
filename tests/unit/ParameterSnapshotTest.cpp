#include "processor/ParameterSnapshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace marqen
{

namespace
{
RawParameterValues defaults()
{
    // A full raw set at the parameters' defaults; tests copy it and change single fields.
    return {5.0f, 1.0f, 50.0f, 50.0f, 0.0f, 100.0f, 1.0f, 1.0f, 3.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
}
} // namespace

TEST(ParameterSnapshot, DefaultsMapToTheDefaultSettings)
{
    const auto s = decodeSnapshot(defaults());
    EXPECT_EQ(s.ratio, 1);
    EXPECT_FLOAT_EQ(s.mix, 1.0f);
    EXPECT_EQ(s.scHpfHz, 120.0f);
    EXPECT_EQ(s.oversampling, 2);
    EXPECT_TRUE(s.autoGain);
    EXPECT_FALSE(s.bypass || s.delta || s.scListen || s.externalSidechain);

    const auto p = makeDspParams(s);
    EXPECT_FLOAT_EQ(p.inputGainDb, 5.0f);
    EXPECT_FLOAT_EQ(p.colourDriveDb, 0.0f);
    // 2.828 is the geometric middle of the 0.2 to 40 ms attack range, sqrt(0.2 × 40); likewise
    // 219.09 is sqrt(1200 × 40) in the release range.
    EXPECT_NEAR(p.attackMs, 2.828f, 1e-3f);
    EXPECT_NEAR(p.releaseMs, 219.09f, 1e-2f);
    EXPECT_EQ(p.ratioMode, 1);
    EXPECT_EQ(p.colour, 1);
    EXPECT_EQ(p.oversampling, 2);
    EXPECT_EQ(p.stereoMode, 0);
    EXPECT_EQ(p.autoGain, 1);
}

TEST(ParameterSnapshot, ChoiceIndicesRoundToEvenAndClamp)
{
    const struct
    {
        float raw;
        int count, index;
    } cases[] = {{0.5f, 3, 0}, {1.5f, 3, 2},  {2.5f, 6, 2},
                 {7.0f, 3, 2}, {-1.0f, 3, 0}, {std::numeric_limits<float>::quiet_NaN(), 3, 0},
                 {1e30f, 5, 4}};
    // Halves round to even (0.5 to 0, 1.5 to 2, 2.5 to 2); values past the last index, NaN and
    // negatives clamp into 0..count-1, so 7 with three choices gives 2.
    for (const auto& c : cases)
        EXPECT_EQ(choiceIndex(c.raw, c.count), c.index) << c.raw;
}

TEST(ParameterSnapshot, LookupsForFilterAndFactor)
{
    const struct
    {
        float schpf;
        float hz;
        float os;
        int factor;
    } cases[] = {{0, 0, 0, 1}, {1, 30, 1, 2}, {2, 60, 2, 4}, {5, 250, 7, 4}, {3, 120, -1, 1}};
    // Filter choices give 0, 30, 60, 120 and, at 5, 250 Hz; oversampling indices 0, 1 and 2 give
    // factors 1, 2 and 4, while 7 and -1 clamp to 4 and 1.
    for (const auto& c : cases)
    {
        auto raw = defaults();
        raw.schpf = c.schpf;
        raw.os = c.os;
        const auto s = decodeSnapshot(raw);
        EXPECT_EQ(s.scHpfHz, c.hz);
        EXPECT_EQ(s.oversampling, c.factor);
    }
}

TEST(ParameterSnapshot, DeltaWinsOverSidechainListen)
{
    auto raw = defaults();
    raw.delta = 1.0f;
    raw.sclisten = 1.0f;
    const auto s = decodeSnapshot(raw);
    EXPECT_TRUE(s.delta);
    EXPECT_FALSE(s.scListen);
    // Forcing scListen by hand shows that makeDspParams itself also drops listen while delta is
    // on, not only the decode step.
    auto forced = s;
    forced.scListen = true;
    const auto p = makeDspParams(forced);
    EXPECT_EQ(p.delta, 1);
    EXPECT_EQ(p.scListen, 0);
}

TEST(ParameterSnapshot, InputGainAndColourDrive)
{
    const struct
    {
        float input, gainDb, driveDb;
    } cases[] = {{0.0f, -10.0f, -7.5f}, {5.0f, 5.0f, 0.0f}, {7.0f, 11.0f, 3.0f}, {10.0f, 20.0f, 12.0f}};
    // Gain is 3 dB per input step from -10 dB at 0, so 7 gives 11; drive climbs 1.5 dB per step
    // between the tested points up to 7, then 3 dB per step to 12 dB at 10.
    for (const auto& c : cases)
    {
        ParameterSnapshot s;
        s.input = c.input;
        const auto p = makeDspParams(s);
        EXPECT_FLOAT_EQ(p.inputGainDb, c.gainDb) << c.input;
        EXPECT_FLOAT_EQ(p.colourDriveDb, c.driveDb) << c.input;
    }
}

TEST(ParameterSnapshot, SettingsAreClampedAndNeverNaN)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float punch, release, mix;
        float attackMs, releaseMs, wet;
    } cases[] = {{150.0f, -5.0f, 2.0f, 40.0f, 1200.0f, 1.0f},
                 {-10.0f, 150.0f, -1.0f, 0.2f, 40.0f, 0.0f},
                 {nan, nan, nan, 0.2f, 1200.0f, 0.0f}};
    // Punch and release clamp to 0..100: attack spans 0.2 to 40 ms and release spans 1200 down to
    // 40 ms. NaN falls to the low end of each parameter, and NaN mix gives 0.
    for (const auto& c : cases)
    {
        ParameterSnapshot s;
        s.punch = c.punch;
        s.release = c.release;
        s.mix = c.mix;
        s.input = nan;
        s.output = nan;
        const auto p = makeDspParams(s);
        EXPECT_NEAR(p.attackMs, c.attackMs, 1e-4f);
        EXPECT_NEAR(p.releaseMs, c.releaseMs, 1e-3f);
        EXPECT_EQ(p.mix, c.wet);
        EXPECT_TRUE(std::isfinite(p.inputGainDb) && std::isfinite(p.outputGainDb) &&
                    std::isfinite(p.colourDriveDb));
    }
}

} // namespace marqen
