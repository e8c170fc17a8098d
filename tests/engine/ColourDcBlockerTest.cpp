#include "engine/ColourDcBlocker.h"

#include <gtest/gtest.h>

#include <cmath>

namespace solk
{

TEST(ColourDcBlocker, RemovesDcAndSettlesToExactZero)
{
    struct Case
    {
        double cornerHz, rate;
    };
    for (const Case c : {Case{1.0, 96000.0}, Case{10.0, 44100.0}, Case{10.0, 768000.0}})
    {
        DcBlocker blocker;
        blocker.setCorner(c.cornerHz, c.rate);
        EXPECT_FLOAT_EQ(blocker.coef, static_cast<float>(1.0 - 2.0 * M_PI * c.cornerHz / c.rate));
        EXPECT_EQ(blocker.step(0.5f), 0.5f);
        // Six time constants later the step has all but gone, and long after that the state is exactly 0.
        const int timeConstant = static_cast<int>(c.rate / (2.0 * M_PI * c.cornerHz));
        float y = 0.0f;
        for (int i = 0; i < 6 * timeConstant; ++i)
            y = blocker.step(0.5f);
        EXPECT_LT(std::fabs(y), 0.5f * 0.003f) << c.cornerHz << " Hz at " << c.rate;
        for (int i = 0; i < 300 * timeConstant && y != 0.0f; ++i)
            y = blocker.step(0.5f);
        EXPECT_EQ(y, 0.0f);
    }
}

TEST(ColourDcBlocker, PassesAudio)
{
    DcBlocker blocker;
    blocker.setCorner(10.0, 48000.0);
    double peak = 0.0;
    for (int i = 0; i < 48000; ++i)
    {
        const float y = blocker.step(static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * i / 48000.0)));
        if (i > 24000)
            peak = std::max(peak, static_cast<double>(std::fabs(y)));
    }
    EXPECT_NEAR(peak, 1.0, 1e-3);
}

} // namespace solk
