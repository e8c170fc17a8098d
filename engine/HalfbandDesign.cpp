/*
 * Designs the half-band filters. One is a two-path allpass IIR whose pole positions come from
 * series in the nome q. The others are Kaiser-windowed FIR kernels. The two getters at the end
 * build each design once, in a function-local static, from the fixed transition width and
 * attenuation declared here.
 */
#include "engine/HalfbandDesign.h"

#include <algorithm>
#include <cmath>

namespace solk
{

namespace
{
constexpr double kPi = 3.14159265358979323846;
// This is 25, the order the pole angles are divided by.
constexpr int32_t kAllpassOrder = 2 * kHalfbandIirCoefficientCount + 1;
constexpr double kNegligibleTerm = 1e-100;
constexpr int32_t kLastSeriesTerm = 99;
constexpr double kIirTransition = 0.0465;
constexpr double kFirAttenuationDb = 100.0;

// Numerator of the elliptic-function ratio that places the c-th allpass pole.
double poleNumerator(double q, int32_t c)
{
    double sum = 0.0;
    for (int32_t j = 0; j <= kLastSeriesTerm; ++j)
    {
        const double sign = (j % 2 == 0) ? 1.0 : -1.0;
        const double term = sign * std::pow(q, static_cast<double>(j * (j + 1))) *
                            std::sin((2 * j + 1) * c * kPi / kAllpassOrder);
        sum += term;
        // The loop stops once a term drops to 1e-100 or below or turns NaN. Otherwise it stops
        // after 100 terms.
        if (!(std::fabs(term) > kNegligibleTerm))
            break;
    }
    return std::pow(q, 0.25) * sum;
}

double poleDenominator(double q, int32_t c)
{
    double sum = 0.0;
    for (int32_t j = 1; j <= kLastSeriesTerm; ++j)
    {
        const double sign = (j % 2 == 0) ? 1.0 : -1.0;
        const double term =
            sign * std::pow(q, static_cast<double>(j * j)) * std::cos(2 * j * c * kPi / kAllpassOrder);
        sum += term;
        if (!(std::fabs(term) > kNegligibleTerm))
            break;
    }
    return 0.5 + sum;
}

// Above 50 dB the linear form applies. Otherwise the power form applies, which needs at least 21
// dB for a real result. At 100 dB, beta is 0.1102 times 91.3, about 10.06.
double kaiserBeta(double attenuationDb)
{
    if (attenuationDb > 50.0)
        return 0.1102 * (attenuationDb - 8.7);
    return 0.5842 * std::pow(attenuationDb - 21.0, 0.4) + 0.07886 * (attenuationDb - 21.0);
}
} // namespace

double besselI0(double x)
{
    double term = 1.0;
    double sum = 1.0;
    for (int32_t m = 1; m < 50; ++m)
    {
        // Each term is the previous one times (x / 2m) squared, so term m is (x/2)^(2m) / (m!)^2.
        const double ratio = x / (2.0 * m);
        term *= ratio * ratio;
        sum += term;
    }
    return sum;
}

HalfbandIirCoefficients designAllpassHalfband(double transition)
{
    // The selectivity k is t squared. A transition of 0 gives t = 1, and wider transitions give a
    // smaller k.
    const double t = std::tan((1.0 - 2.0 * transition) * kPi / 4.0);
    const double k = t * t;
    const double s = std::pow(1.0 - k * k, 0.25);
    const double e = 0.5 * (1.0 - s) / (1.0 + s);
    const double e4 = e * e * e * e;
    // A truncated series for the nome q in powers of e^4.
    const double q = e * (1.0 + e4 * (2.0 + e4 * (15.0 + 150.0 * e4)));

    HalfbandIirCoefficients coefficients{};
    for (int32_t c = 1; c <= kHalfbandIirCoefficientCount; ++c)
    {
        const double ratio = poleNumerator(q, c) / poleDenominator(q, c);
        const double w = ratio * ratio;
        const double x = std::sqrt((1.0 - w / k) * (1.0 - w * k)) / (1.0 + w);
        // Pole c, counted from 1, becomes coefficient c - 1.
        coefficients[static_cast<size_t>(c - 1)] = (1.0 - x) / (1.0 + x);
    }
    return coefficients;
}

std::vector<double> designKaiserHalfband(int32_t taps, double attenuationDb)
{
    const double beta = kaiserBeta(attenuationDb);
    const int32_t middle = (taps - 1) / 2;
    const double windowNorm = besselI0(beta);
    std::vector<double> h(static_cast<size_t>(taps), 0.0);
    double oddSum = 0.0;
    for (int32_t j = 0; j < taps; ++j)
    {
        const int32_t i = j - middle;
        // Even offsets, the centre included, stay zero. In C++, i % 2 is -1 for a negative odd i,
        // so this test works on both sides.
        if (i % 2 == 0)
            continue;
        const double r = static_cast<double>(i) / middle;
        // With (taps - 1) divisible by 4, middle is even, so both end offsets are even and
        // skipped. The max only guards against rounding.
        const double window = besselI0(beta * std::sqrt(std::max(0.0, 1.0 - r * r))) / windowNorm;
        h[static_cast<size_t>(j)] = window * std::sin(i * kPi / 2.0) / (i * kPi);
        oddSum += h[static_cast<size_t>(j)];
    }
    // Scaling the odd taps to sum 0.5, then adding the centre 0.5, gives a DC gain of 1. For
    // example, 25 taps have odd taps at offsets 1 to 11 on each side.
    const double scale = 0.5 / oddSum;
    for (double& tap : h)
        tap *= scale;
    h[static_cast<size_t>(middle)] = 0.5;
    return h;
}

const HalfbandIirCoefficients& halfbandIirCoefficients()
{
    static const HalfbandIirCoefficients coefficients = designAllpassHalfband(kIirTransition);
    return coefficients;
}

const HalfbandFirKernels& halfbandFirKernels()
{
    // Both lengths satisfy the divisibility rule: 136 and 24 are multiples of 4.
    static const HalfbandFirKernels kernels{designKaiserHalfband(137, kFirAttenuationDb),
                                            designKaiserHalfband(25, kFirAttenuationDb)};
    return kernels;
}

} // namespace solk
