#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace solk
{

namespace
{

bool isCleanSample(float x)
{
    return std::isfinite(x) && (x == 0.0f || std::fabs(x) >= FLT_MIN);
}

// A loud program with NaN, infinities and huge values in it, then silence long enough for every state to
// decay.
std::vector<float> hostileProgram(int32_t loud, int32_t quiet, double rate)
{
    std::vector<float> x = sine(loud, 440.0, rate, 1.5f);
    const float specials[] = {std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(),
                              3.0e38f,
                              -2.0e6f,
                              1.0e-42f};
    for (size_t k = 0; k < std::size(specials); ++k)
        x[static_cast<size_t>(loud / 7) * (k + 1)] = specials[k];
    x.resize(static_cast<size_t>(loud + quiet), 0.0f);
    return x;
}

} // namespace

// Mono runs at 2x, where stereo takes the two-channel filters.
TEST(CompressorEngineRobustness, NoNanInfOrDenormalOutput)
{
    for (const double rate : {22050.0, 44100.0, 48000.0, 96000.0, 192000.0})
        for (const int32_t block : {1, 37, 512, 1300})
            for (const int32_t factor : {1, 2, 4})
            {
                DspParams p;
                p.oversampling = factor;
                p.colour = 2;
                p.colourDriveDb = 12.0f;
                p.inputGainDb = 20.0f;
                p.externalSidechain = 1;
                CompressorEngine engine;
                engine.prepare(rate, 512);
                engine.setParameters(p);
                const int32_t loud = static_cast<int32_t>(rate / 20.0);
                const int32_t quiet = static_cast<int32_t>(rate * 0.6);
                StereoRun run;
                run.left = hostileProgram(loud, quiet, rate);
                run.right = run.left;
                run.sideLeft = run.left;
                run.sideRight = run.left;
                run.process(engine, p, block, 1, factor == 2 ? 1 : 2);

                const auto bad =
                    std::find_if(run.left.begin(), run.left.end(), [](float x) { return !isCleanSample(x); });
                ASSERT_EQ(bad, run.left.end()) << rate << " Hz, block " << block << ", " << factor
                                               << "x: sample " << (bad - run.left.begin()) << " is " << *bad;
                ASSERT_TRUE(std::isfinite(engine.lastInputRms) && std::isfinite(engine.lastOutputPeak));
            }
}

// A host that reports no usable sample rate gets a working engine at 48 kHz rather than infinite ramp steps;
// a very low rate keeps the sidechain high-pass below its Nyquist frequency.
TEST(CompressorEngineRobustness, UnusableSampleRatesStillGiveFiniteOutput)
{
    for (const double rate : {0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(), 1000.0, 2000.0})
    {
        DspParams p;
        p.oversampling = 1;
        p.scHpfHz = 1000.0f;
        CompressorEngine engine;
        engine.prepare(rate, 64);
        engine.setParameters(p);
        StereoRun run;
        run.left = sine(4096, 100.0, 48000.0, 0.9f);
        run.right = run.left;
        run.process(engine, p, 64);
        EXPECT_TRUE(std::all_of(run.left.begin(), run.left.end(), isCleanSample)) << rate;
        EXPECT_GT(engine.lastOutputPeak, 0.01f) << rate;
    }
}

} // namespace solk
