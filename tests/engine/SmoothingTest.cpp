/*
 * Tests smoothTowards, which steps a value in place toward a target and returns whether it
 * changed. It must snap to the target when close or when the step cannot move the float. It also
 * tests onePoleCoefficient, which turns a time in ms at a sample rate into the per-sample step 1 -
 * exp(-1000 / (ms * rate)).
 */
#include "engine/Smoothing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace solk
{

TEST(SmoothTowards, StepsSnapsAndReports)
{
    struct Case
    {
        const char* what;
        float value, target, coefficient, expected;
        bool changed;
    };
    // At 1000 a step of 0.5 * 1e-9 is lost to float rounding, so the value snaps to the target and
    // still reports a change; only an unchanged value returns false.
    const Case cases[] = {
        {"on target", 0.25f, 0.25f, 0.5f, 0.25f, false},
        {"one-pole step", 0.0f, 1.0f, 0.25f, 0.25f, true},
        {"downwards", 1.0f, -1.0f, 0.5f, 0.0f, true},
        {"lands within 1e-5", 0.99999f, 1.0f, 0.5f, 1.0f, true},
        {"step too small to move", 1000.0f, 1000.5f, 1e-9f, 1000.5f, true},
        {"coefficient 1 is instant", -3.0f, 7.0f, 1.0f, 7.0f, true},
    };
    for (const Case& c : cases)
    {
        float v = c.value;
        EXPECT_EQ(smoothTowards(v, c.target, c.coefficient), c.changed) << c.what;
        EXPECT_FLOAT_EQ(v, c.expected) << c.what;
    }
}

TEST(SmoothTowards, ReachesTheTargetExactlyInFiniteSteps)
{
    float v = 0.0f;
    int steps = 0;
    // The loop proves smoothing ends: at 0.01 per step the gap 0.99^n falls under 1e-5 after about
    // 1146 steps, and then the value snaps, well under the 2000 cap.
    while (smoothTowards(v, 1.0f, 0.01f))
        ASSERT_LT(++steps, 2000);
    EXPECT_EQ(v, 1.0f);
}

TEST(OnePoleCoefficient, FormulaAndTimeConstant)
{
    struct Case
    {
        float ms;
        double rate;
    };
    for (const Case c : {Case{30.0f, 48000.0}, Case{1.875f, 192000.0}, Case{3000.0f, 44100.0}})
    {
        const float k = onePoleCoefficient(c.ms, c.rate);
        EXPECT_EQ(k, static_cast<float>(1.0 - std::exp(-1000.0 / (double(c.ms) * c.rate)))) << c.ms;
        // After one time constant a step has covered 1 - 1/e.
        const double samples = double(c.ms) * c.rate / 1000.0;
        EXPECT_NEAR(1.0 - std::pow(1.0 - double(k), samples), 1.0 - std::exp(-1.0), 1e-4) << c.ms;
    }
    // A smoother of 6.5217395 ms settles to 99 % in 30 ms.
    const float k = onePoleCoefficient(6.5217395f, 48000.0);
    // After 30 ms, 1440 samples, about 1 % of the step is left.
    EXPECT_NEAR(std::pow(1.0 - double(k), 0.03 * 48000.0), 0.01, 1e-4);
}

TEST(OnePoleCoefficient, NonPositiveTimesAreInstant)
{
    // Zero, negative and NaN times all give a coefficient of 1, so the value jumps straight to the
    // target.
    for (const float ms : {0.0f, -5.0f, std::nanf("")})
        EXPECT_FLOAT_EQ(onePoleCoefficient(ms, 48000.0), 1.0f) << ms;
}

} // namespace solk
