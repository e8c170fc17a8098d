#include "engine/ColourClipper.h"

#include <gtest/gtest.h>

namespace solk
{

TEST(ColourClipper, ResidueByRegion)
{
    struct Case
    {
        float ceiling, previous, x, residue;
    };
    const Case cases[] = {
        // Both inside: exact mean of the curve over [p, x] minus the midpoint.
        {10.0f, 0.5f, 1.0f, -(1.5f * 1.25f) / 1200.0f},
        {10.0f, -9.0f, 9.5f, -(0.5f * (90.25f + 81.0f)) / 1200.0f},
        {10.0f, 1.0f, 1.0f, -1.0f / 300.0f},
        // At or beyond the ceiling: the flat top 2c/3.
        {10.0f, 0.0f, 20.0f, 20.0f / 3.0f - 20.0f},
        {6.0f, 0.0f, -7.0f, -4.0f + 7.0f},
        // Coming back inside from beyond: the plain curve.
        {10.0f, 15.0f, 3.0f, -27.0f / 300.0f},
    };
    for (const Case& c : cases)
    {
        CubicClipper clipper{c.ceiling, c.previous};
        EXPECT_NEAR(clipper.process(c.x), c.residue, 1e-6f) << c.previous << " -> " << c.x;
        EXPECT_EQ(clipper.previous, c.x);
    }
}

TEST(ColourClipper, ConstantFullScaleLosesAThreeHundredth)
{
    CubicClipper clipper{10.0f, 0.0f};
    clipper.process(1.0f);
    EXPECT_NEAR(1.0f + clipper.process(1.0f), 0.99667f, 1e-5f);
}

} // namespace solk
