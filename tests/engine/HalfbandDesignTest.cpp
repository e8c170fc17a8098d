/*
 * Checks the halfband filter design. The twelve allpass coefficients from halfbandIirCoefficients
 * are compared with fixed values, and besselI0 is compared with known values. Kaiser kernels
 * designed at 137 and 25 taps are checked for halfband structure. halfbandFirKernels must hand
 * back one shared object holding exactly those two sizes.
 */
#include "engine/HalfbandDesign.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace solk
{

TEST(HalfbandDesign, AllpassCoefficientsForTheEngineTransition)
{
    // The values are given to seven significant figures, so the 5e-7 tolerance below is about the
    // precision they are printed with.
    const double expected[] = {0.01749975, 0.06771581, 0.1444386, 0.2391647, 0.3430472, 0.4484991,
                               0.5501022,  0.6448325,  0.7318292, 0.8119810, 0.8875408, 0.9619006};
    const HalfbandIirCoefficients& coefficients = halfbandIirCoefficients();
    for (size_t i = 0; i < coefficients.size(); ++i)
        EXPECT_NEAR(coefficients[i], expected[i], 5e-7) << i;
}

TEST(HalfbandDesign, BesselI0MatchesKnownValues)
{
    struct Case
    {
        double x, value;
    };
    // The check uses the ratio, not the difference, because I0(10) is about 2816, so a relative
    // tolerance of 1e-6 fits all three cases.
    for (const Case c : {Case{0.0, 1.0}, Case{1.0, 1.2660658777520082}, Case{10.0, 2815.716628466254}})
        EXPECT_NEAR(besselI0(c.x) / c.value, 1.0, 1e-6) << c.x;
}

struct KaiserCase
{
    int taps;
    double centreNeighbour;
};

class KaiserHalfband : public testing::TestWithParam<KaiserCase>
{
};

TEST_P(KaiserHalfband, CentreZerosAndOddTapSum)
{
    const KaiserCase c = GetParam();
    const std::vector<double> h = designKaiserHalfband(c.taps, 100.0);
    // For 137 taps the centre index is (137 - 1) / 2 = 68, and for 25 taps it is 12.
    const int middle = (c.taps - 1) / 2;
    ASSERT_EQ(static_cast<int>(h.size()), c.taps);
    EXPECT_EQ(h[static_cast<size_t>(middle)], 0.5);
    EXPECT_NEAR(h[static_cast<size_t>(middle - 1)], c.centreNeighbour, 5e-7);
    EXPECT_EQ(h.front(), 0.0);
    EXPECT_EQ(h.back(), 0.0);

    double oddSum = 0.0;
    // A halfband kernel must be symmetric, zero at every even offset from the centre except the
    // centre itself, and have odd-offset taps summing to 0.5; with the 0.5 centre tap the whole
    // kernel then sums to 1, which is unity gain at DC.
    for (int j = 0; j < c.taps; ++j)
    {
        const int offset = j - middle;
        EXPECT_DOUBLE_EQ(h[static_cast<size_t>(j)], h[static_cast<size_t>(c.taps - 1 - j)]) << j;
        if (offset % 2 == 0 && offset != 0)
            EXPECT_EQ(h[static_cast<size_t>(j)], 0.0) << j;
        if (offset % 2 != 0)
            oddSum += h[static_cast<size_t>(j)];
    }
    EXPECT_NEAR(oddSum, 0.5, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(EngineKernels, KaiserHalfband,
                         testing::Values(KaiserCase{137, 0.3179823}, KaiserCase{25, 0.3079064}));

TEST(HalfbandDesign, SharedKernelsAreTheEngineSizes)
{
    EXPECT_EQ(halfbandFirKernels().firstStage.size(), 137u);
    EXPECT_EQ(halfbandFirKernels().secondStage.size(), 25u);
    // The same address on both calls shows the kernels are built once and shared, not rebuilt on
    // each call.
    EXPECT_EQ(&halfbandFirKernels(), &halfbandFirKernels());
}

} // namespace solk
