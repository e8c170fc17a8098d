/*
 * Measures fastLog2, fastExp2 and fastTanh against the standard library over dense input sweeps,
 * with absolute or relative error bounds. It also pins exact results at a few points, along with
 * the saturation and NaN behaviour. The four-lane SSE forms must give the scalar result bit for
 * bit in each lane.
 */
#include "engine/FastMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace solk
{

namespace
{

// Walks [from, to] in `steps` equal steps.
template <typename F> void sweep(float from, float to, int32_t steps, F&& visit)
{
    // Visits steps + 1 points, both ends included.
    for (int32_t i = 0; i <= steps; ++i)
        visit(from + (to - from) * static_cast<float>(i) / static_cast<float>(steps));
}

// Reads lane i through an aligned store; i must be 0 to 3.
float lane(__m128 v, int32_t i)
{
    alignas(16) float out[4];
    _mm_store_ps(out, v);
    return out[i];
}

} // namespace

TEST(FastMath, Log2WithinBoundOverTheDetectorRange)
{
    double worst = 0.0;
    // Exponents from -23.3 to 20 cover x from about 1e-7 up to 2^20, and the bound is on absolute
    // error in log2 units.
    sweep(-23.3f, 20.0f, 200000,
          [&](float e)
          {
              const float x = std::exp2(e);
              worst = std::max(worst, std::fabs(double(fastLog2(x)) - std::log2(double(x))));
          });
    EXPECT_LT(worst, 4e-6);
    EXPECT_EQ(fastLog2(1.0f), 0.0f);
    EXPECT_EQ(fastLog2(2.0f), 1.0f);
    EXPECT_NEAR(fastLog2(1e-7f), -23.2535f, 1e-4f);
}

TEST(FastMath, Exp2RelativeErrorAndSaturation)
{
    double worst = 0.0;
    sweep(-125.0f, 125.0f, 200000,
          [&](float x)
          {
              const double exact = std::exp2(double(x));
              worst = std::max(worst, std::fabs(double(fastExp2(x)) - exact) / exact);
          });
    EXPECT_LT(worst, 4e-6); // fifth-order Taylor term plus rounding
    EXPECT_EQ(fastExp2(0.0f), 1.0f);
    // Below -126 the result holds at 2^-126, the smallest normal float; above 126 it holds at the
    // value for 126; NaN gives the lower limit.
    EXPECT_EQ(fastExp2(-200.0f), std::ldexp(1.0f, -126));
    EXPECT_EQ(fastExp2(300.0f), fastExp2(126.0f));
    EXPECT_EQ(fastExp2(std::numeric_limits<float>::quiet_NaN()), std::ldexp(1.0f, -126));
}

TEST(FastMath, TanhErrorBoundAndClamp)
{
    double worst = 0.0;
    sweep(-10.0f, 10.0f, 200000,
          [&](float x)
          {
              const float y = fastTanh(x);
              ASSERT_LE(std::fabs(y), 1.0f) << x;
              worst = std::max(worst, std::fabs(double(y) - std::tanh(double(x))));
          });
    // Across ±10 the error bound is 1e-4, and within ±2 it tightens to 1e-6.
    EXPECT_LT(worst, 1e-4);
    double worstSmall = 0.0;
    sweep(-2.0f, 2.0f, 20000,
          [&](float x)
          { worstSmall = std::max(worstSmall, std::fabs(double(fastTanh(x)) - std::tanh(double(x)))); });
    EXPECT_LT(worstSmall, 1e-6);
    // Beyond 4.97 the output is clamped to a constant just under 1, and the function is odd, so
    // -10 gives the negated result.
    EXPECT_EQ(fastTanh(10.0f), fastTanh(4.97f));
    EXPECT_NEAR(fastTanh(4.97f), 0.9999994f, 1e-7f);
    EXPECT_EQ(fastTanh(-10.0f), -fastTanh(10.0f));
}

TEST(FastMath, FourWideFormsMatchScalarBitForBit)
{
    sweep(-130.0f, 130.0f, 40000,
          [](float x)
          {
              // The lanes get x, -x, a hundredth of x and an offset half of x, so one sweep tests
              // four magnitudes and both signs. The log input is built separately so that each
              // lane stays positive.
              const __m128 v = _mm_setr_ps(x, -x, x * 0.01f, x * 0.5f + 0.25f);
              const __m128 e = fastExp2x4(v), t = fastTanhx4(v);
              const __m128 positive =
                  _mm_setr_ps(std::exp2(x * 0.15f), 1e-7f + std::fabs(x), 1.4142135f + x * 1e-4f, 3.0f);
              const __m128 l = fastLog2x4(positive);
              for (int32_t i = 0; i < 4; ++i)
              {
                  ASSERT_EQ(lane(e, i), fastExp2(lane(v, i))) << x << " lane " << i;
                  ASSERT_EQ(lane(t, i), fastTanh(lane(v, i))) << x << " lane " << i;
                  ASSERT_EQ(lane(l, i), fastLog2(lane(positive, i))) << x << " lane " << i;
              }
          });
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // With all four lanes set to NaN, lane 0 is enough to compare the NaN result with the scalar
    // form.
    EXPECT_EQ(lane(fastExp2x4(_mm_set1_ps(nan)), 0), fastExp2(nan));
    EXPECT_EQ(lane(fastTanhx4(_mm_set1_ps(nan)), 0), fastTanh(nan));
}

} // namespace solk
