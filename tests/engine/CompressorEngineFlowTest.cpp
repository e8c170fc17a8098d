/*
 * Exercises a whole CompressorEngine end to end through StereoRun: prepare, setParameters, then
 * blocks of audio processed in place. Each test compares the output with a copy of the input by
 * RMS in decibels or sample by sample. It also reads the engine's meters (lastMaxGrDb,
 * lastInputRms, lastOutputPeak) and StereoRun's largestGrDb. Several tests depend on the 74-sample
 * latency at 4x oversampling and on 48 kHz timing: 5 ms is 240 samples and 20 ms is 960.
 */
#include "EngineTestSupport.h"

#include "engine/OversamplingLatency.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace solk
{

namespace
{

// Every test here prepares at this rate, so millisecond times convert at 48 samples per ms.
constexpr double kRate = 48000.0;

// Both channels carry the same sine, so a stereo-linked result can be read from the left channel
// alone.
StereoRun stereoSine(int32_t length, float amplitude, double frequency = 440.0)
{
    StereoRun run;
    run.left = sine(length, frequency, kRate, amplitude);
    run.right = run.left;
    return run;
}

// Returns an engine that is already prepared and has the parameters applied, ready for
// StereoRun::process.
CompressorEngine preparedEngine(const DspParams& p, int32_t maxBlock = 512)
{
    CompressorEngine engine;
    engine.prepare(kRate, maxBlock);
    engine.setParameters(p);
    return engine;
}

} // namespace

TEST(CompressorEngineFlow, LoudSignalIsCompressedAndQuietOneIsNot)
{
    struct Case
    {
        float amplitude;
        bool compressed;
    };
    // 1.0 and 0.5 must be compressed; 0.001, about −60 dBFS, must pass untouched.
    for (const Case c : {Case{1.0f, true}, Case{0.5f, true}, Case{0.001f, false}})
    {
        const DspParams p = neutralParams(2);
        CompressorEngine engine = preparedEngine(p);
        const int32_t length = 24000;
        StereoRun run = stereoSine(length, c.amplitude);
        const StereoRun input = run;
        run.process(engine, p, 512);
        // Only the second half (samples 12000 to 24000) is measured, so the attack transient does
        // not lower the result.
        const float change = decibels(rms(run.left, 12000, 24000) / rms(input.left, 12000, 24000));
        if (c.compressed)
        {
            EXPECT_GT(engine.lastMaxGrDb, 3.0f) << c.amplitude;
            EXPECT_LT(change, -3.0f) << c.amplitude;
        }
        else
        {
            // Quiet input must never produce any gain reduction, not even a tiny amount in one
            // block.
            EXPECT_EQ(run.largestGrDb, 0.0f) << c.amplitude;
            EXPECT_NEAR(change, 0.0f, 0.05f) << c.amplitude;
        }
        // A sine of amplitude A has RMS A/√2, so 1.0 must read about 0.707, within 1% of the
        // amplitude.
        EXPECT_NEAR(engine.lastInputRms, c.amplitude / std::sqrt(2.0f), c.amplitude * 0.01f);
        float peak = 0.0f;
        // The peak meter must equal, exactly, the largest magnitude over both channels of the
        // final 512-sample block. It therefore covers only the last block processed.
        for (size_t i = static_cast<size_t>(length - 512); i < static_cast<size_t>(length); ++i)
            peak = std::max({peak, std::fabs(run.left[i]), std::fabs(run.right[i])});
        EXPECT_EQ(engine.lastOutputPeak, peak);
    }
}

// The modes reduce a -6 dB signal by amounts more than 2 dB apart; the make-up brings their output levels
// within half a decibel of each other.
TEST(CompressorEngineFlow, MakeupAlignsTheRatioModes)
{
    std::vector<float> levels, reductions;
    // ratioMode values 0 to 3 run in turn, each on a fresh engine with the same −6 dBFS input.
    for (int32_t mode = 0; mode < 4; ++mode)
    {
        DspParams p = neutralParams(2);
        p.ratioMode = mode;
        CompressorEngine engine = preparedEngine(p);
        // 10^(−6/20) ≈ 0.501 amplitude at 100 Hz, for one second.
        StereoRun run = stereoSine(48000, std::pow(10.0f, -6.0f / 20.0f), 100.0);
        run.process(engine, p, 512);
        levels.push_back(decibels(rms(run.left, 24000, 48000)));
        reductions.push_back(engine.lastMaxGrDb);
    }
    // Range of a set of values: largest minus smallest.
    const auto spread = [](const std::vector<float>& v)
    {
        const auto [low, high] = std::minmax_element(v.begin(), v.end());
        return *high - *low;
    };
    EXPECT_GT(spread(reductions), 2.0f);
    EXPECT_LT(spread(levels), 0.5f);
}

// Auto gain aims at the level a signal near -18 dBFS comes out at: turning the input knob from -10 to +20 dB
// then moves the output by a few decibels instead of by the whole range.
TEST(CompressorEngineFlow, AutoGainHoldsTheLevelAcrossTheInputGain)
{
    // The values are pushed in input-gain order −10, 5, 20, so front() is the −10 dB run and
    // back() the +20 dB run.
    std::vector<float> withAuto, without;
    for (const float inputGainDb : {-10.0f, 5.0f, 20.0f})
        for (const uint8_t autoGain : {uint8_t{1}, uint8_t{0}})
        {
            DspParams p = neutralParams(2);
            p.inputGainDb = inputGainDb;
            p.autoGain = autoGain;
            CompressorEngine engine = preparedEngine(p);
            // Three seconds at −18 dBFS. The gain is read over the last half second (samples
            // 120000 to 144000), once everything has settled.
            StereoRun run = stereoSine(3 * 48000, std::pow(10.0f, -18.0f / 20.0f), 100.0);
            const StereoRun input = run;
            run.process(engine, p, 512);
            const float gain = decibels(rms(run.left, 120000, 144000) / rms(input.left, 120000, 144000));
            (autoGain != 0 ? withAuto : without).push_back(gain);
        }
    EXPECT_NEAR(withAuto.front(), 0.0f, 0.1f); // no gain reduction at -28 dB: exact compensation
    // Over the 30 dB swing of the input knob, auto gain keeps the output within 5 dB, while
    // without it the output moves more than 15 dB.
    EXPECT_LT(withAuto.back() - withAuto.front(), 5.0f);
    EXPECT_GT(without.back() - without.front(), 15.0f);
}

// With mix at 0 the output must be the dry input, only delayed. Auto gain and +20 dB of input gain
// are set to show that neither reaches the dry path.
TEST(CompressorEngineFlow, MixZeroAt4xIsTheInputDelayedBy74Samples)
{
    DspParams p = neutralParams(4);
    p.mix = 0.0f;
    p.autoGain = 1;
    p.inputGainDb = 20.0f;
    CompressorEngine engine = preparedEngine(p);
    // The expected delay below is tied to the latency of the 4x path.
    ASSERT_EQ(oversamplingLatency(engine.getOversamplingFactor()), 74);
    // The left and right channels use different tones and levels, so a swapped or shared channel
    // would fail.
    StereoRun run = stereoSine(4096, 0.9f, 997.0);
    run.right = sine(4096, 61.0, kRate, 0.3f);
    const StereoRun input = run;
    // A block of 333 does not divide 4096, so the delay must hold exactly across uneven block
    // edges.
    run.process(engine, p, 333);
    // The delay line starts empty, so the first 74 output samples are exact zeros.
    for (size_t i = 0; i < 74; ++i)
        ASSERT_EQ(run.left[i], 0.0f) << i;
    for (size_t i = 74; i < run.left.size(); ++i)
    {
        ASSERT_EQ(run.left[i], input.left[i - 74]) << i;
        ASSERT_EQ(run.right[i], input.right[i - 74]) << i;
    }
}

TEST(CompressorEngineFlow, DeltaOfAQuietSignalIsSilence)
{
    // Each oversampling factor is checked with delta on, 12 dB of output gain and a 0.3 mix.
    for (const int32_t factor : {1, 2, 4})
    {
        DspParams p;
        p.delta = 1;
        p.oversampling = factor;
        p.outputGainDb = 12.0f;
        p.mix = 0.3f;
        CompressorEngine engine = preparedEngine(p);
        StereoRun run = stereoSine(9600, 0.003f);
        const StereoRun input = run;
        run.process(engine, p, 512);
        // A signal at 0.003 amplitude gets no reduction, so the delta output must stay more than
        // 60 dB below the input.
        EXPECT_LT(rms(run.left, 4800, 9600), rms(input.left, 4800, 9600) * 1e-3f) << factor;
    }
}

// Prepared with a block of 480, so bypass toggles exactly at the start of a block.
TEST(CompressorEngineFlow, BypassCrossfadesToTheDelayedInputOver20Ms)
{
    DspParams p = neutralParams(4);
    CompressorEngine engine = preparedEngine(p, 480);
    StereoRun run = stereoSine(9600, 1.0f, 50.0);
    const StereoRun input = run;
    // The first 4800 samples (100 ms) run unbypassed so that the wet path is settled before the
    // switch.
    engine.bypassRequested = 0;
    StereoRun first;
    first.left.assign(run.left.begin(), run.left.begin() + 4800);
    first.right = first.left;
    first.process(engine, p, 480);
    engine.bypassRequested = 1;
    StereoRun second;
    second.left.assign(run.left.begin() + 4800, run.left.end());
    second.right = second.left;
    second.process(engine, p, 480);

    // The dry reference for sample i of the second half is the input 74 samples earlier, i.e. the
    // 4x latency.
    const auto dryAt = [&](size_t i) { return input.left[4800 + i - 74]; };
    EXPECT_NE(second.left[479], dryAt(479)); // halfway through the ramp
    // After 960 samples (20 ms) the output must be exactly the delayed input.
    for (size_t i = 960; i < second.left.size(); ++i)
        ASSERT_EQ(second.left[i], dryAt(i)) << i;
    float largestStep = 0.0f;
    for (size_t i = 1; i < 960; ++i)
        largestStep = std::max(largestStep, std::fabs(second.left[i] - second.left[i - 1]));
    EXPECT_LT(largestStep, 0.02f); // a 50 Hz full-scale sine moves at most 0.0066 per sample
}

TEST(CompressorEngineFlow, SidechainListenOutputsTheDetectorSignal)
{
    struct Case
    {
        const char* name;
        bool external;
        float scHpfHz;
        double keyHz;
        float expectedGainDb;
    };
    // At 4x the wet path is the FIR chain, 74 samples late; listen skips mix and output gain.
    for (const Case c : {Case{"program", false, 0.0f, 0.0, 6.0f}, Case{"external", true, 0.0f, 1000.0, 0.0f},
                         Case{"external high-passed", true, 250.0f, 30.0, -18.0f}})
    {
        // Each case checks the listen output against its expected source. Input gain +6 dB, output
        // gain −12 dB and mix 0.5 show which controls act on the listened signal.
        DspParams p = neutralParams(4);
        p.inputGainDb = 6.0f;
        p.outputGainDb = -12.0f;
        p.mix = 0.5f;
        p.scListen = 1;
        p.externalSidechain = c.external ? 1 : 0;
        p.scHpfHz = c.scHpfHz;
        CompressorEngine engine = preparedEngine(p);
        StereoRun run = stereoSine(9600, 0.1f);
        // An external key gets its own tone; the program stays at 0.1 amplitude.
        if (c.external)
        {
            run.sideLeft = sine(9600, c.keyHz, kRate, 0.2f);
            run.sideRight = run.sideLeft;
        }
        const StereoRun input = run;
        // The last argument is the number of sidechain channels passed: 2 with an external key,
        // otherwise none.
        run.process(engine, p, 256, c.external ? 2 : 0);
        const std::vector<float>& expected = c.external ? input.sideLeft : input.left;
        const float gain = decibels(rms(run.left, 4800, 9600) / rms(expected, 4800, 9600));
        // A negative expectation is an upper bound: a 30 Hz key through a 250 Hz high-pass must
        // lose more than 18 dB. Its waveform is not checked.
        if (c.expectedGainDb < 0.0f)
        {
            EXPECT_LT(gain, c.expectedGainDb) << c.name;
            continue;
        }
        EXPECT_NEAR(gain, c.expectedGainDb, 0.05f) << c.name;
        // 10^(6/20) ≈ 1.995 for the program case (input gain applied) and 1 for the external key.
        const float scale = std::pow(10.0f, c.expectedGainDb / 20.0f);
        for (size_t i = 4800; i < 9600; ++i)
            ASSERT_NEAR(run.left[i], expected[i - 74] * scale, 2e-3f) << c.name << " " << i;
    }
}

// Gain reduction must follow the key, not the program: a full-scale key squeezes a 0.01 program,
// and a silent key leaves a full-scale program alone.
TEST(CompressorEngineFlow, ExternalSidechainDrivesTheGain)
{
    struct Case
    {
        const char* name;
        float program;
        float key;
        int32_t keyChannels;
        bool compressed;
    };
    for (const Case c :
         {Case{"loud key, quiet program", 0.01f, 1.0f, 2, true}, Case{"mono key", 0.01f, 1.0f, 1, true},
          Case{"silent key, loud program", 1.0f, 0.0f, 2, false}})
    {
        DspParams p = neutralParams(2);
        p.externalSidechain = 1;
        CompressorEngine engine = preparedEngine(p);
        StereoRun run = stereoSine(9600, c.program);
        run.sideLeft = sine(9600, 300.0, kRate, c.key);
        run.sideRight = run.sideLeft;
        run.process(engine, p, 512, c.keyChannels);
        if (c.compressed)
            EXPECT_GT(run.largestGrDb, 6.0f) << c.name;
        else
            EXPECT_EQ(run.largestGrDb, 0.0f) << c.name;
    }
}

// A constant 0.5 at mix 0 (and the same level through sidechain listen) shows the reconfiguration fade alone:
// 5 ms down, the change at the next chunk start, a hold of the new latency + 96 samples for a structural
// change, 5 ms up.
TEST(CompressorEngineFlow, ReconfigurationFadesOutHoldsAndFadesIn)
{
    // One reconfiguration: how to change the parameters, the factor expected afterwards, and the
    // smallest silent gap the change needs.
    struct Case
    {
        const char* name;
        void (*change)(DspParams&);
        int32_t factorAfter;
        long hold;
    };
    // The minimum holds are 74 + 96 = 170 samples for the move to 4x and 5 + 96 = 101 for
    // mid/side. Listen has no structural hold, so its minimum is 0.
    const Case cases[] = {
        {"2x to 4x", [](DspParams& p) { p.oversampling = 4; }, 4, 74 + 96},
        {"mid/side on", [](DspParams& p) { p.stereoMode = 1; }, 2, 5 + 96},
        {"listen on", [](DspParams& p) { p.scListen = 1; }, 2, 0},
    };
    constexpr int32_t kBlock = 64;
    for (const Case& c : cases)
    {
        DspParams p = neutralParams(2);
        // Mix 0 and no high-pass make the output a plain delayed constant. Any movement in it
        // therefore comes from the fade.
        p.mix = 0.0f;
        p.scHpfHz = 0.0f;
        CompressorEngine engine = preparedEngine(p, kBlock);
        StereoRun warm;
        // 4800 samples (100 ms) of 0.5 fill the delay lines, so the output has reached 0.5 before
        // the change.
        warm.left.assign(4800, 0.5f);
        warm.right = warm.left;
        warm.process(engine, p, kBlock);
        ASSERT_NEAR(warm.left.back(), 0.5f, 1e-4f) << c.name;

        c.change(p);
        StereoRun run = warm;
        // warm was processed in place, so its buffers are refilled with 0.5 before the copy is
        // used as fresh input.
        std::fill(run.left.begin(), run.left.end(), 0.5f);
        std::fill(run.right.begin(), run.right.end(), 0.5f);
        run.process(engine, p, kBlock);
        EXPECT_EQ(engine.getOversamplingFactor(), c.factorAfter) << c.name;

        const auto& out = run.left;
        // firstSilent is the index of the first exact zero, where the fade-out ends. afterSilence
        // is the first non-zero sample after that, where the fade-in begins.
        const long firstSilent = std::find(out.begin(), out.end(), 0.0f) - out.begin();
        const long afterSilence =
            std::find_if(out.begin() + firstSilent, out.end(), [](float x) { return x != 0.0f; }) -
            out.begin();
        EXPECT_NEAR(static_cast<double>(firstSilent), 240.0, 2.0) << c.name; // 5 ms at 48 kHz
        EXPECT_GE(afterSilence - firstSilent, c.hold) << c.name;
        // The gap may run up to one block beyond the hold, plus 2 samples, because the change
        // waits for the next chunk start.
        EXPECT_LE(afterSilence - firstSilent, c.hold + kBlock + 2) << c.name; // waits for the next chunk
        // Strictly falling during the fade-out and strictly rising for the first 238 samples of
        // the fade-in.
        for (long i = 1; i < firstSilent; ++i)
            ASSERT_LT(out[static_cast<size_t>(i)], out[static_cast<size_t>(i - 1)]) << c.name << " " << i;
        for (long i = afterSilence + 1; i < afterSilence + 239; ++i)
            ASSERT_GT(out[static_cast<size_t>(i)], out[static_cast<size_t>(i - 1)]) << c.name << " " << i;
        // 260 samples after the silence the level must be back at 0.5.
        EXPECT_NEAR(out[static_cast<size_t>(afterSilence + 260)], 0.5f, 1e-4f) << c.name;
    }
}

// Delta is switched on for a single 64-sample block, then off again before the fade-out finishes.
// The engine must fade back up without ever going silent or applying the change.
TEST(CompressorEngineFlow, ChangeUndoneBeforeSilenceFadesBackWithoutApplying)
{
    DspParams p = neutralParams(2);
    p.mix = 0.0f;
    CompressorEngine engine = preparedEngine(p, 64);
    StereoRun run;
    run.left.assign(4800, 0.5f);
    run.right = run.left;
    run.process(engine, p, 64);

    DspParams withDelta = p;
    withDelta.delta = 1;
    StereoRun blip;
    blip.left.assign(64, 0.5f);
    blip.right = blip.left;
    blip.process(engine, withDelta, 64);
    std::fill(run.left.begin(), run.left.end(), 0.5f);
    std::fill(run.right.begin(), run.right.end(), 0.5f);
    run.process(engine, p, 64);
    // The blip block ended below 80% of 0.5, so the fade-out was clearly under way when the change
    // was undone.
    EXPECT_LT(blip.left.back(), 0.8f * 0.5f);
    EXPECT_EQ(std::count(run.left.begin(), run.left.end(), 0.0f), 0);
    EXPECT_NEAR(run.left.back(), 0.5f, 1e-4f);
}

// A request for 8x runs at 2x. Non-zero output after sample 2400 shows the engine does not fade
// out again on each block over the unmet request.
TEST(CompressorEngineFlow, UnsupportedFactorRequestDoesNotReconfigureEveryBlock)
{
    DspParams p = neutralParams(8);
    CompressorEngine engine = preparedEngine(p, 64);
    EXPECT_EQ(engine.getOversamplingFactor(), 2);
    StereoRun run = stereoSine(4800, 0.01f, 100.0);
    run.process(engine, p, 64);
    for (size_t i = 2400; i < run.left.size(); ++i)
        ASSERT_NE(run.left[i], 0.0f) << i;
}

// A new prepare (a new sample rate or block size) leaves nothing of the old stream behind.
TEST(CompressorEngineFlow, PrepareAgainBehavesLikeAFreshEngine)
{
    // The first stream uses a different rate, block size and settings. Changing ratioMode midway
    // leaves crossfade and colour state behind.
    DspParams first;
    first.ratioMode = 3;
    first.colour = 2;
    first.oversampling = 4;
    CompressorEngine used;
    used.prepare(44100.0, 256);
    used.setParameters(first);
    StereoRun before = stereoSine(8000, 1.0f);
    before.process(used, first, 256);
    first.ratioMode = 0;
    before.process(used, first, 256); // leaves a ratio crossfade and a colour history behind

    DspParams p;
    p.scHpfHz = 60.0f;
    // After re-preparing, the used engine must match a fresh one bit for bit on the same input.
    used.prepare(kRate, 512);
    used.setParameters(p);
    CompressorEngine fresh = preparedEngine(p);
    StereoRun a = stereoSine(6000, 0.7f, 330.0);
    StereoRun b = a;
    a.process(used, p, 512);
    b.process(fresh, p, 512);
    for (size_t i = 0; i < a.left.size(); ++i)
        ASSERT_EQ(a.left[i], b.left[i]) << i;
}

TEST(CompressorEngineFlow, BlockSizesDoNotChangeTheOutput)
{
    DspParams p;
    p.ratioMode = 0;
    p.colour = 2;
    StereoRun fixed = stereoSine(20000, 0.8f, 180.0);
    fixed.right = sine(20000, 2500.0, kRate, 0.4f);
    StereoRun varied = fixed;
    CompressorEngine a = preparedEngine(p), b = preparedEngine(p);
    fixed.process(a, p, 512);

    // A fixed seed of 7 makes the random block lengths, 1 to 700, repeat on every run. std::min
    // clips the last block to the samples left.
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> length(1, 700);
    for (int32_t start = 0; start < 20000;)
    {
        const int32_t n = std::min(length(random), 20000 - start);
        float* io[] = {varied.left.data() + start, varied.right.data() + start};
        b.setParameters(p);
        // No sidechain channels are passed.
        b.processBlock(io, 2, n, nullptr, 0);
        start += n;
    }
    // Exact equality: the output may not depend on how the stream was split into blocks.
    for (size_t i = 0; i < fixed.left.size(); ++i)
    {
        ASSERT_EQ(fixed.left[i], varied.left[i]) << i;
        ASSERT_EQ(fixed.right[i], varied.right[i]) << i;
    }
}

} // namespace solk
