#include "engine/ColourShelf.h"
#include "engine/ColourState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace solk
{

namespace
{
double responseDb(const Biquad& f, double hz, double rate)
{
    const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * hz / rate);
    const std::complex<double> z2 = z1 * z1;
    return 20.0 * std::log10(std::abs((f.b0 + f.b1 * z1 + f.b2 * z2) / (1.0 + f.a1 * z1 + f.a2 * z2)));
}
} // namespace

TEST(ColourShelf, GainsAtTheCornersForEachRate)
{
    struct Point
    {
        double hz, db, tolerance;
    };
    const Point points[] = {{10.0, 4.0, 0.05}, {150.0, 2.0, 1e-9}, {2000.0, 0.0, 0.05}};
    for (double rate : {44100.0, 96000.0, 192000.0, 768000.0})
    {
        ColourState colour;
        colour.designShelves(1.0f, rate);
        for (const Point& p : points)
        {
            EXPECT_NEAR(responseDb(colour.preShelf, p.hz, rate), p.db, p.tolerance) << rate << " " << p.hz;
            EXPECT_NEAR(responseDb(colour.postShelf, p.hz, rate), -p.db, p.tolerance) << rate << " " << p.hz;
        }
    }
}

TEST(ColourShelf, ZeroAmountIsTheIdentity)
{
    ColourState colour;
    colour.designShelves(0.0f, 96000.0);
    for (const Biquad& shelf : {colour.preShelf, colour.postShelf})
    {
        EXPECT_DOUBLE_EQ(shelf.b0, 1.0);
        EXPECT_DOUBLE_EQ(shelf.b1, shelf.a1);
        EXPECT_DOUBLE_EQ(shelf.b2, shelf.a2);
    }
}

TEST(ColourShelf, PostShelfUndoesThePreShelf)
{
    ColourState colour;
    colour.designShelves(0.6f, 96000.0);
    for (int i = 0; i < 20000; ++i)
    {
        const float x =
            std::sin(0.004f * static_cast<float>(i)) + 0.5f * std::sin(0.9f * static_cast<float>(i));
        ASSERT_NEAR(colour.postShelf.process(colour.preShelf.process(x)), x, 2e-5f) << i;
    }
}

TEST(ColourState, RateChangeKeepsLevelValuesAndResetClearsThem)
{
    ColourState colour;
    colour.setShaper(0.3f, 0.06f);
    colour.designShelves(1.0f, 96000.0);
    for (int i = 0; i < 100; ++i)
    {
        colour.preShelf.process(1.0f);
        colour.shaper.process(2.0);
        colour.gainDcBlocker.step(1.0f);
        colour.inputClipper.process(3.0f);
    }
    colour.levelEnvelope = 0.5f;

    colour.setRate(192000.0, 1.0f);
    EXPECT_EQ(colour.levelEnvelope, 0.5f);
    EXPECT_EQ(colour.preShelf.z1, 0.0);
    EXPECT_EQ(colour.gainDcBlocker.previousOutput, 0.0f);
    EXPECT_EQ(colour.inputClipper.previous, 0.0f);
    EXPECT_EQ(colour.shaper.previousInput, 0.0f);
    EXPECT_FLOAT_EQ(colour.gainDcBlocker.coef, static_cast<float>(1.0 - 2.0 * M_PI / 192000.0));
    EXPECT_NEAR(responseDb(colour.preShelf, 150.0, 192000.0), 2.0, 1e-9);

    colour.reset();
    EXPECT_EQ(colour.levelEnvelope, 0.0f);
    // From silence the shaper behaves as a fresh one.
    AdaaTanhShaper fresh;
    fresh.setup(0.3f, 0.06f);
    EXPECT_EQ(colour.shaper.process(0.5), fresh.process(0.5));
}

} // namespace solk
