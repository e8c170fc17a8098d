/*
 * Tests the prebuilt gain-reduction tables from builtGainCurves and the functions that read them.
 * Each curve must be zero up to its knee, rise monotonically, and carry its slope above the grid
 * in the element just past the last grid point. Lookups hold at zero below the grid, extrapolate
 * above it, interpolate between points and read the start on NaN. Further checks cover the
 * per-mode readings and makeup offsets, which line every mode up at -12 dB, and gainCurveSlope's
 * knee and program-dependent ratio.
 */
#include "engine/GainCurves.h"
#include "tests/engine/BuiltGainCurves.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace solk
{

namespace
{

// The knee start in dB, the slope stored past the grid, and the expected reduction at -12 dB
// input.
struct NamedCurve
{
    const char* name;
    const GainCurve& curve;
    float kneeStartDb;
    float endSlope;
    float grAtMinus12;
};

std::vector<NamedCurve> namedCurves()
{
    const GainCurveSet& c = builtGainCurves().curves;
    // The end slopes have the 1 - 1/ratio form that gainCurveSlope produces: 2/3 for ratio 3,
    // 0.875 for ratio 8, 0.95 for ratio 20.
    return {
        {"kneeA", c.kneeA, -25.5f, 2.0f / 3.0f, 3.1f},     {"kneeB", c.kneeB, -33.0f, 2.0f / 3.0f, 3.7f},
        {"curve1", c.curve1, -21.0f, 0.875f, 4.5f},        {"curve2", c.curve2, -20.5f, 11.0f / 12.0f, 5.3f},
        {"curve3", c.curve3, -20.0f, 14.0f / 15.0f, 5.4f}, {"curve4", c.curve4, -18.0f, 0.95f, 5.7f},
    };
}

} // namespace

TEST(GainCurves, ShapeOfEveryCurve)
{
    for (const NamedCurve& n : namedCurves())
    {
        SCOPED_TRACE(n.name);
        // Zero just below the knee start and positive 1 dB above it.
        EXPECT_EQ(lookupDbTable(n.curve, n.kneeStartDb - 0.1f), 0.0f);
        EXPECT_GT(lookupDbTable(n.curve, n.kneeStartDb + 1.0f), 0.0f);
        // The element at index kGainCurveGridSize lies one past the last grid value and holds the
        // slope used above the grid.
        EXPECT_NEAR(n.curve[kGainCurveGridSize], n.endSlope, 1e-5f);
        EXPECT_NEAR(lookupDbTable(n.curve, -12.0f), n.grAtMinus12, 0.06f);
        for (int32_t i = 0; i < kGainCurveGridSize; ++i)
        {
            ASSERT_GE(n.curve[i], 0.0f) << i;
            if (i > 0)
                ASSERT_GE(n.curve[i], n.curve[i - 1]) << i;
        }
    }
}

TEST(GainCurves, OutsideTheGridHoldsBelowAndExtrapolatesAbove)
{
    for (const NamedCurve& n : namedCurves())
    {
        SCOPED_TRACE(n.name);
        EXPECT_EQ(lookupDbTable(n.curve, -200.0f), 0.0f);
        const float atTop = n.curve[kGainCurveGridSize - 1];
        // The grid ends at 40 dB; above it the reading extends linearly, so at 60 dB it is the top
        // value plus 20 times the stored slope.
        EXPECT_FLOAT_EQ(lookupDbTable(n.curve, 40.0f), atTop);
        EXPECT_FLOAT_EQ(lookupDbTable(n.curve, 60.0f), atTop + 20.0f * n.curve[kGainCurveGridSize]);
    }
}

TEST(GainCurves, LookupInterpolatesBetweenGridPoints)
{
    const GainCurve& c = builtGainCurves().curves.curve1;
    const int32_t i = 1500;
    // Grid points are 160/2047 dB apart starting at -120 dB, so point 1500 sits near -2.76 dB and
    // point 2047 at 40 dB.
    const float x0 = -120.0f + static_cast<float>(i) * 160.0f / 2047.0f;
    const float mid = lookupDbTable(c, x0 + 0.5f * 160.0f / 2047.0f);
    // Halfway between two grid points, linear interpolation gives their mean.
    EXPECT_NEAR(mid, 0.5f * (c[i] + c[i + 1]), 1e-3f);
}

TEST(GainCurves, NanLevelReadsTheTableStart)
{
    // NaN reads the first table entry, which is 0.
    EXPECT_EQ(lookupDbTable(builtGainCurves().curves.curve1, std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST(GainCurves, FourLaneReadingsEqualTheScalarOnes)
{
    const GainCurveSet& curves = builtGainCurves().curves;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Below the grid, its first and last cells, between grid points, the end, beyond it, and NaN.
    std::vector<float> levels = {-300.0f, -120.0f, -119.99f, nan, -18.0f, 39.95f, 40.0f, 41.0f, 250.0f};
    for (float x = -130.0f; x < 50.0f; x += 0.37f)
        levels.push_back(x);
    // Zero padding keeps the batch a whole number of four-lane groups.
    while (levels.size() % 4 != 0)
        levels.push_back(0.0f);
    for (int32_t mode = 0; mode < kRatioModeCount; ++mode)
    {
        std::vector<float> out(levels.size());
        // 0.3 is the mode-0 knee blend, passed to both the batched and the scalar form.
        curveGainReductionsDb(curves, mode, levels.data(), out.data(), static_cast<int32_t>(levels.size()),
                              0.3f);
        for (size_t i = 0; i < levels.size(); ++i)
            ASSERT_EQ(out[i], curveGainReductionDb(curves, mode, levels[i], 0.3f))
                << "mode " << mode << " level " << levels[i];
    }
}

TEST(GainCurves, SlamHasAHardKnee)
{
    const GainCurve& slam = builtGainCurves().curves.curve4;
    // The curve is still zero at -18.1 dB, and between -10 and -5 dB it already rises at the full
    // 0.95 slope (4.75 dB over 5 dB), so there is no gradual knee region.
    EXPECT_EQ(lookupDbTable(slam, -18.1f), 0.0f);
    EXPECT_NEAR(lookupDbTable(slam, 0.0f), 17.1f, 0.1f);
    EXPECT_NEAR(lookupDbTable(slam, -5.0f) - lookupDbTable(slam, -10.0f), 5.0f * 0.95f, 0.01f);
}

TEST(GainCurves, ReductionAtZeroDb)
{
    const GainCurveSet& c = builtGainCurves().curves;
    EXPECT_NEAR(lookupDbTable(c.curve1, 0.0f), 14.5f, 0.1f);
    EXPECT_NEAR(lookupDbTable(c.kneeA, 0.0f), 10.5f, 0.1f);
    EXPECT_NEAR(lookupDbTable(c.kneeB, 0.0f), 10.5f, 0.1f);
}

TEST(GainCurves, MakeupAlignsModesAtMinus12Db)
{
    const ModeMakeupTable& m = builtGainCurves().makeup;
    // A makeup offset per ratio mode; mode 1 is exactly zero and serves as the reference.
    const ModeMakeupTable expected{-1.12f, 0.0f, 0.74f, 0.90f, -0.31f};
    for (int32_t mode = 0; mode < kRatioModeCount; ++mode)
        EXPECT_NEAR(m[mode], expected[mode], 0.02f) << mode;
    EXPECT_EQ(m[1], 0.0f);

    const GainCurveSet& c = builtGainCurves().curves;
    for (int32_t mode = 0; mode < kRatioModeCount; ++mode)
    {
        // Once its makeup is subtracted, each mode's reduction at -12 dB equals curve1's; mode 4
        // keeps an extra 1.5 dB.
        const float reduction = curveGainReductionDb(c, mode, -12.0f, 0.5f) - m[mode];
        const float slamExtra = mode == 4 ? 1.5f : 0.0f;
        EXPECT_NEAR(reduction - slamExtra, lookupDbTable(c.curve1, -12.0f), 1e-5f) << mode;
    }
}

TEST(GainCurves, ModeZeroBlendsItsKnees)
{
    const GainCurveSet& c = builtGainCurves().curves;
    const float x = -20.0f;
    const float a = lookupDbTable(c.kneeA, x), b = lookupDbTable(c.kneeB, x);
    ASSERT_NE(a, b);
    struct Case
    {
        float blend, expected;
    };
    // Mode 0 blends linearly between kneeA and kneeB: blend 0 gives kneeA, 1 gives kneeB, and 0.25
    // lies a quarter of the way between them.
    for (const Case k : {Case{0.0f, a}, Case{1.0f, b}, Case{0.25f, a + (b - a) * 0.25f}})
        EXPECT_FLOAT_EQ(curveGainReductionDb(c, 0, x, k.blend), k.expected) << k.blend;
    // Other modes ignore the blend; mode 3 reads curve3 directly.
    EXPECT_EQ(curveGainReductionDb(c, 3, x, 0.7f), lookupDbTable(c.curve3, x));
}

TEST(GainCurveSlope, KneeAndProgramDependentRatio)
{
    const CurveParams p = gainCurvePreset(1, 0.0f);
    struct Case
    {
        float x, gr, expected;
    };
    // The slope rises through the knee and reaches 1 - 1/ratio above it. The ratio moves from 4
    // toward 8 as the reduction grows, weighted by a smoothstep; at 8.5 dB the weight is 0.5 and
    // the ratio 6.
    const Case cases[] = {
        {-30.0f, 0.0f, 0.0f},                  // below the knee
        {-18.0f, 0.0f, 0.5f * (1.0f - 0.25f)}, // middle of the knee, ratio 4
        {0.0f, 0.0f, 0.75f},                   // above the knee, ratio 4
        {0.0f, 14.0f, 0.875f},                 // reduction past grHighDb, ratio 8
        {0.0f, 8.5f, 1.0f - 1.0f / 6.0f},      // half-way: smoothstep 0.5, ratio 6
    };
    for (const Case& c : cases)
        EXPECT_NEAR(gainCurveSlope(p, c.x, c.gr), c.expected, 1e-6f) << c.x << " " << c.gr;
    CurveParams noRatio = p;
    // A low ratio of 1 gives a slope of 1 - 1/1 = 0, so with no reduction yet, nothing is
    // compressed even at 0 dB.
    noRatio.ratioLow = 1.0f;
    EXPECT_EQ(gainCurveSlope(noRatio, 0.0f, 0.0f), 0.0f);
}

} // namespace solk
