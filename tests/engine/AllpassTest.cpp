#include "engine/Allpass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace solk
{

namespace
{

const double kSixCoefficients[] = {0.06771581, 0.2391647, 0.4484991, 0.6448325, 0.8119810, 0.9619006};

// A deterministic test signal with a wide spread of values.
double signalAt(int i, int channel)
{
    return std::sin(0.37 * i + channel) * (1.0 + 0.5 * std::cos(0.011 * i));
}

bool zeroOrNormal(double v)
{
    return v == 0.0 || std::fabs(v) >= kFilterStateFlushLevel;
}

} // namespace

TEST(AllpassSection, ImpulseResponseOfFirstOrderAllpass)
{
    const double k = 0.3;
    MonoAllpassChain chain;
    chain.setup(&k, 1);
    const double expected[] = {k, 1 - k * k, -k * (1 - k * k), k * k * (1 - k * k)};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(chain.process(i == 0 ? 1.0 : 0.0), expected[i], 1e-15) << i;
}

TEST(AllpassChain, SetupKeepsAtMostEightSectionsAndClearKeepsCoefficients)
{
    std::vector<double> twelve(12);
    for (int i = 0; i < 12; ++i)
        twelve[i] = 0.05 * (i + 1);
    struct Case
    {
        int n, count;
    };
    for (const Case c : {Case{12, 8}, Case{6, 6}, Case{0, 0}, Case{-3, 0}})
    {
        MonoAllpassChain mono;
        StereoAllpassChain stereo;
        mono.setup(twelve.data(), c.n);
        stereo.setup(twelve.data(), c.n);
        EXPECT_EQ(mono.count, c.count) << c.n;
        EXPECT_EQ(stereo.count, c.count) << c.n;
        for (int s = 0; s < c.count; ++s)
            EXPECT_EQ(stereo.coef[s], twelve[s]);
    }

    MonoAllpassChain chain;
    chain.setup(twelve.data(), 8);
    chain.process(1.0);
    chain.clear();
    EXPECT_EQ(chain.count, 8);
    EXPECT_EQ(chain.coef[7], twelve[7]);
    EXPECT_EQ(chain.process(0.0), 0.0);
    double empty = 0.7;
    EXPECT_EQ(MonoAllpassChain{}.process(empty), empty);
}

TEST(AllpassChain, StereoEqualsTwoMonoChainsBitForBit)
{
    MonoAllpassChain left, right;
    StereoAllpassChain stereo;
    left.setup(kSixCoefficients, 6);
    right.setup(kSixCoefficients, 6);
    stereo.setup(kSixCoefficients, 6);
    for (int i = 0; i < 5000; ++i)
    {
        // Silence in the second half exercises the flushing of decaying states as well.
        double a = i < 2500 ? signalAt(i, 0) : 0.0, b = i < 2500 ? signalAt(i, 1) : 0.0;
        const double expectedA = left.process(a), expectedB = right.process(b);
        stereo.process(a, b);
        ASSERT_EQ(a, expectedA) << i;
        ASSERT_EQ(b, expectedB) << i;
    }
}

TEST(AllpassChain, SilenceDecaysToExactZeroWithoutDenormals)
{
    MonoAllpassChain mono;
    StereoAllpassChain stereo;
    mono.setup(kSixCoefficients, 6);
    stereo.setup(kSixCoefficients, 6);
    double a = 1.0, b = -1.0;
    mono.process(1.0);
    stereo.process(a, b);
    for (int i = 0; i < 200000; ++i)
    {
        a = b = 0.0;
        mono.process(0.0);
        stereo.process(a, b);
        for (int s = 0; s < 6; ++s)
            ASSERT_TRUE(zeroOrNormal(mono.y[s]) && zeroOrNormal(stereo.y[s][0]) &&
                        zeroOrNormal(stereo.y[s][1]))
                << i;
    }
    for (int s = 0; s < 6; ++s)
    {
        EXPECT_EQ(mono.x[s], 0.0);
        EXPECT_EQ(mono.y[s], 0.0);
        EXPECT_EQ(stereo.y[s][0], 0.0);
        EXPECT_EQ(stereo.y[s][1], 0.0);
    }
}

TEST(AllpassPair, SecondInputReachesChainBOneCallLater)
{
    AllpassPair pair;                            // no sections: both chains pass their input through
    EXPECT_EQ(pair.process(0.5f, 0.25f), 0.25f); // 0.5 * (0.5 + 0)
    EXPECT_EQ(pair.process(1.0f, 8.0f), 0.625f); // 0.5 * (1 + 0.25), not 8
    EXPECT_EQ(pair.process(0.0f, 0.0f), 4.0f);
    pair.clear();
    EXPECT_EQ(pair.held, 0.0);
    EXPECT_EQ(pair.process(0.0f, 0.0f), 0.0f);
}

} // namespace solk
