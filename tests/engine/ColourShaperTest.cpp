#include "engine/ColourShaper.h"
#include "EveryVectorPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace solk
{

namespace
{
constexpr double kPi = 3.141592653589793;

AdaaTanhShaper shaperFor(int mode)
{
    AdaaTanhShaper shaper;
    const ShaperSettings settings = colourShaperSettings(mode);
    shaper.setup(settings.drive, settings.bias);
    shaper.clearHistory();
    return shaper;
}

// S(v) - v straight from the curve's definition, in double precision.
double directResidue(const AdaaTanhShaper& s, double v)
{
    return s.norm * (std::tanh(static_cast<double>(s.drive) * v + s.bias) - s.tanhBias) - v;
}

// Energy of the output at the bins where harmonics above Nyquist fold back.
double aliasedEnergy(AdaaTanhShaper shaper, double amplitude)
{
    constexpr int kLength = 4096;
    constexpr int kCycles = 601;
    std::vector<double> output(kLength);
    for (int settle = 0; settle < 2; ++settle)
        for (int i = 0; i < kLength; ++i)
        {
            const double v = amplitude * std::sin(2.0 * kPi * kCycles * i / kLength);
            output[static_cast<size_t>(i)] = v + shaper.process(v);
        }
    double energy = 0.0;
    for (int harmonic = 2; harmonic < 40; ++harmonic)
    {
        const int bin = harmonic * kCycles % kLength;
        const int folded = bin > kLength / 2 ? kLength - bin : bin;
        if (harmonic * kCycles < kLength / 2)
            continue;
        std::complex<double> sum = 0.0;
        for (int i = 0; i < kLength; ++i)
            sum += output[static_cast<size_t>(i)] * std::polar(1.0, -2.0 * kPi * folded * i / kLength);
        energy += std::norm(sum);
    }
    return energy;
}
} // namespace

TEST(ColourShaper, ModeSettingsAndAntiAliasingSwitch)
{
    struct Case
    {
        int mode;
        float drive, bias;
        bool adaa;
    };
    for (const Case c : {Case{0, 0.03f, 0.01f, false}, Case{1, 0.1f, 0.2f, true}, Case{2, 0.3f, 0.06f, true},
                         Case{5, 0.03f, 0.01f, false}, Case{-1, 0.03f, 0.01f, false}})
    {
        const ShaperSettings settings = colourShaperSettings(c.mode);
        EXPECT_EQ(settings.drive, c.drive) << c.mode;
        EXPECT_EQ(settings.bias, c.bias) << c.mode;
        EXPECT_EQ(shaperFor(c.mode).adaa != 0, c.adaa) << c.mode;
    }
}

TEST(ColourShaper, ZeroDriveIsClampedAndNormStaysFinite)
{
    AdaaTanhShaper shaper;
    shaper.setup(0.0f, 0.2f);
    EXPECT_EQ(shaper.drive, 1e-4f);
    EXPECT_TRUE(std::isfinite(shaper.norm));
    EXPECT_TRUE(std::isfinite(shaper.process(0.5)));
}

TEST(ColourShaper, SmallInputResidueIsSecondOrder)
{
    for (int mode : {0, 1, 2})
    {
        AdaaTanhShaper shaper = shaperFor(mode);
        const double v = 0.01;
        shaper.process(v);
        const double expected = -static_cast<double>(shaper.drive) * shaper.tanhBias * v * v;
        EXPECT_NEAR(shaper.process(v), expected, 2e-6) << mode;
    }
}

TEST(ColourShaper, SlowSignalFollowsTheCurve)
{
    // On a slow sine every interval is narrow, so the anti-aliased residue is the curve at the midpoint.
    for (int mode : {0, 1, 2})
    {
        AdaaTanhShaper shaper = shaperFor(mode);
        double previous = 0.0;
        for (int i = 0; i < 4800; ++i)
        {
            const double v =
                static_cast<double>(static_cast<float>(8.0 * std::sin(2.0 * kPi * 20.0 * i / 48000.0)));
            const double residue = shaper.process(v);
            const double reference =
                shaper.adaa != 0 ? directResidue(shaper, 0.5 * (v + previous)) : directResidue(shaper, v);
            ASSERT_NEAR(residue, reference, 2e-5) << "mode " << mode << " sample " << i;
            previous = v;
        }
    }
}

TEST(ColourShaper, ConstantInputGivesThePlainCurve)
{
    for (double v : {0.3, 2.0, 9.0, 30.0, -30.0})
    {
        AdaaTanhShaper shaper = shaperFor(2);
        shaper.process(v);
        EXPECT_NEAR(shaper.process(v), directResidue(shaper, v), 2e-5 * std::max(1.0, std::fabs(v))) << v;
    }
}

TEST(ColourShaper, WideRangeStepIsTheIntervalMean)
{
    // From 10 to 20 the tanh argument passes 3.5: the mean comes from the exact antiderivative.
    AdaaTanhShaper shaper = shaperFor(2);
    shaper.process(10.0);
    const double residue = shaper.process(20.0);
    constexpr int kSteps = 2000;
    double integral = 0.0;
    for (int i = 0; i <= kSteps; ++i)
    {
        const double weight = (i == 0 || i == kSteps) ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0);
        integral += weight * directResidue(shaper, 10.0 + 10.0 * i / kSteps);
    }
    integral *= (10.0 / kSteps) / 3.0;
    EXPECT_NEAR(residue, integral / 10.0, 1e-9);
}

TEST(ColourShaper, AntiAliasingSuppressesFoldedHarmonics)
{
    // A 7 kHz tone at 48 kHz driven hard into the H3 curve.
    AdaaTanhShaper withAdaa = shaperFor(2);
    AdaaTanhShaper plain = withAdaa;
    plain.adaa = 0;
    const double suppressionDb =
        10.0 * std::log10(aliasedEnergy(plain, 10.0) / aliasedEnergy(withAdaa, 10.0));
    EXPECT_GT(suppressionDb, 10.0);
}

namespace
{

void expectSpansMatchScalar(int mode)
{
    AdaaTanhShaper spans = shaperFor(mode);
    AdaaTanhShaper scalar = spans;
    int i = 0;
    for (int span = 0; i < 3000; ++span)
    {
        // Lengths that fill four or eight lanes, leave some empty, and a lone sample.
        const int length = std::min(3000 - i, 1 + (span * 7) % 16);
        double v[16];
        for (int k = 0; k < length; ++k, ++i)
        {
            // Slow and fast parts, steps, and bursts that leave the narrow range.
            const double burst = (i / 250) % 3 == 2 ? 60.0 : 1.0;
            v[k] = (i % 97 < 3) ? 5.0 : burst * (0.4 * std::sin(0.003 * i) + 0.3 * std::sin(1.9 * i));
        }
        if (span % 40 == 39)
        {
            const float drive = 0.05f + 0.0001f * static_cast<float>(i),
                        bias = 0.1f - 0.00002f * static_cast<float>(i);
            spans.setup(drive, bias);
            scalar.setup(drive, bias);
        }
        float residue[16];
        spans.processSpan(v, residue, length);
        for (int k = 0; k < length; ++k)
            ASSERT_EQ(residue[k], static_cast<float>(scalar.process(v[k])))
                << "mode " << mode << " span " << span << " lane " << k;
        ASSERT_EQ(spans.previousInput, scalar.previousInput);
        ASSERT_EQ(spans.previousTanh, scalar.previousTanh);
    }
}

} // namespace

// On every kernel path this processor has.
TEST(ColourShaper, SpansMatchTheScalarShaper)
{
    onEveryVectorPath(
        [](VectorPath)
        {
            for (int mode : {0, 1, 2})
                expectSpansMatchScalar(mode);
        });
}

} // namespace solk
