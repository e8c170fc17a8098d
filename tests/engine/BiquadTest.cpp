#include "engine/Biquad.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace solk
{

TEST(Biquad, ConstructedPassesTheSignal)
{
    Biquad b;
    for (const float x : {0.5f, -1.25f, 3e-20f, 1e6f})
        EXPECT_EQ(b.process(x), x);
}

TEST(Biquad, RecursionInTransposedDirectForm)
{
    Biquad b; // y[n] = x[n] + 0.5 x[n-1] + 0.5 y[n-1] - 0.25 y[n-2]
    b.b1 = 0.5;
    b.a1 = -0.5;
    b.a2 = 0.25;
    const double expected[] = {1.0, 1.0, 0.25, -0.125, -0.125, -0.03125};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(b.process(i == 0 ? 1.0f : 0.0f), static_cast<float>(expected[i])) << i;
    b.clearState();
    EXPECT_EQ(b.z1, 0.0);
    EXPECT_EQ(b.z2, 0.0);
    EXPECT_EQ(b.a1, -0.5);
}

TEST(Biquad, DecayingStatesReachExactZeroWithoutDenormals)
{
    Biquad b;
    b.a1 = -0.9; // a slow one-pole
    b.process(1.0f);
    int samples = 0;
    while (b.z1 != 0.0)
    {
        ASSERT_GE(std::fabs(b.z1), 1e-30) << samples;
        b.process(0.0f);
        ASSERT_LT(++samples, 10000);
    }
    EXPECT_EQ(b.process(0.0f), 0.0f);
}

} // namespace solk
