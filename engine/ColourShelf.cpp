/*
 * Fills a biquad with low-shelf coefficients for a fixed 150 Hz corner and the given gain.
 */
#include "engine/ColourShelf.h"

#include <cmath>

namespace solk
{

namespace
{
constexpr double kTwoPiTimesCorner = 942.4777960769379; // 2 pi 150 Hz
}

void designEmphasisShelf(Biquad& shelf, double gainDb, double rate)
{
    // A = 10^(gain/40); for example, +4 dB gives A ≈ 1.2589.
    const double a = std::pow(10.0, gainDb / 40.0);
    const double w0 = kTwoPiTimesCorner / rate;
    const double cs = std::cos(w0);
    const double sn = std::sin(w0);
    // k equals 2 sqrt(A) times alpha, where alpha = sin(w0)/√2 for slope 1.
    const double k = sn * 0.5 * std::sqrt(2.0) * 2.0 * std::sqrt(a);
    const double a0 = (a + 1.0) + (a - 1.0) * cs + k;
    // Every coefficient is divided by a0, which leaves an implied a0 of 1.
    shelf.b0 = a * ((a + 1.0) - (a - 1.0) * cs + k) / a0;
    shelf.b1 = 2.0 * a * ((a - 1.0) - (a + 1.0) * cs) / a0;
    shelf.b2 = a * ((a + 1.0) - (a - 1.0) * cs - k) / a0;
    shelf.a1 = -2.0 * ((a - 1.0) + (a + 1.0) * cs) / a0;
    shelf.a2 = ((a + 1.0) + (a - 1.0) * cs - k) / a0;
}

} // namespace solk
