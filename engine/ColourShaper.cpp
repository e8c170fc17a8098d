/*
 * Computes the colour shaper's residue one sample or one span at a time. When anti-aliasing is
 * off, process returns S(v) - v. Otherwise it returns the mean of S over the step from the
 * previous input. It uses a single-precision narrow-range formula while both ends' tanh arguments
 * stay within kNarrowRangeLimit, and a double-precision antiderivative difference when either end
 * goes past it. processSpan runs groups of eight through the wide kernels when they exist and
 * groups of four SSE lanes otherwise; withWideRangeLanes patches single lanes that leave the
 * narrow range. The state carried from sample to sample is previousInput and previousTanh; setup
 * and clearHistory keep the two consistent with each other.
 */
#include "engine/ColourShaper.h"

#include "engine/ColourShaperWide.h"
#include "engine/ColourShaperConstants.h"
#include "engine/VectorPath.h"

#include "engine/FastMath.h"
#include "engine/FourLanes.h"

#include <algorithm>
#include <cmath>

namespace solk
{

namespace
{

using lanes::absolute;
using lanes::laggedByOne;
using lanes::lane;
using lanes::select;

// Keeps drive positive so that norm and the division by drive in antiderivative stay finite; a
// drive of 0 becomes 1e-4.
constexpr float kMinimumDrive = 1e-4f;
// setup compares the unclamped drive with this threshold, so any drive up to 0.05 turns
// anti-aliasing off.
constexpr float kAdaaDriveThreshold = 0.05f;
using namespace shaper_constants;

// Below this step size, dividing the antiderivative difference by delta would lose nearly all
// precision, so the midpoint value is used instead.
constexpr double kVanishingInterval = 1e-7;
// Used in antiderivative to write ln cosh w as w + ln(1 + e^-2w) - ln 2, which does not overflow
// for large w.
constexpr double kLn2Double = 0.69314718055994530942;

// Mean of tanh over an interval of width g (in tanh argument units) that starts where tanh is r, minus the
// constant parts, for both narrow-range cases. Mirrored operation for operation by narrowRangeResidue4.
float narrowRangeResidue(const AdaaTanhShaper& s, float vf, float p, float r)
{
    // g is the step measured in tanh-argument units and carries the sign of vf - p; r is tanh at
    // the start of the step.
    const float g = (vf - p) * s.drive;
    // Over so narrow a step the mean of S equals S at the midpoint; this branch also avoids
    // dividing by a g close to zero.
    if (std::fabs(g) < kMidpointWidth)
    {
        const float mid = (vf + p) * 0.5f;
        // The residue is S(mid) - mid.
        return s.norm * (fastTanh(mid * s.drive + s.bias) - s.tanhBias) - mid;
    }
    float mean;
    // For |g| < 0.05, a power series in g replaces the logarithm, which would lose accuracy as g
    // approaches zero.
    if (std::fabs(g) < kTaylorWidth)
    {
        // The mean of tanh(a + x) for x from 0 to g, with r = tanh a, is r + t g/2 - t r g²/3 - (1
        // - 3r²) t g³/12 + (2 - 3r²) t r g⁴/15, where t = 1 - r²; it is evaluated below in Horner
        // form.
        const float r2 = r * r;
        const float t = 1.0f - r2;
        mean =
            (((((2.0f - 3.0f * r2) * t * r * 0.06666667f) * g - (1.0f - 3.0f * r2) * t * 0.083333336f) * g -
              t * r * 0.33333334f) *
                 g +
             t * 0.5f) *
                g +
            r;
    }
    else
    {
        // ln(cosh g + r sinh g) / g
        const float e = fastExp2(g * kLog2E);
        // e = exp(g), computed as exp2(g log2 e); cosh g + r sinh g is then (e + 1/e)/2 + r (e -
        // 1/e)/2.
        const float inverse = 1.0f / e;
        // Multiplying log2 by ln 2 gives the natural log; dividing by g turns the integral of tanh
        // into its mean over the step.
        mean = fastLog2((e - inverse) * r * 0.5f + (inverse + e) * 0.5f) * kLn2 / g;
    }
    // The mean of z over the step is its midpoint, so subtracting it gives the mean of S(z) - z.
    return s.norm * (mean - s.tanhBias) - (vf + p) * 0.5f;
}

// The four-lane form of the vanishing-step case: S at the midpoint of each lane's step, minus that
// midpoint.
__m128 midpointResidue4(const AdaaTanhShaper& s, __m128 sum)
{
    const __m128 mid = _mm_mul_ps(sum, _mm_set1_ps(0.5f));
    const __m128 shaped = fastTanhx4(_mm_add_ps(_mm_mul_ps(mid, _mm_set1_ps(s.drive)), _mm_set1_ps(s.bias)));
    return _mm_sub_ps(_mm_mul_ps(_mm_set1_ps(s.norm), _mm_sub_ps(shaped, _mm_set1_ps(s.tanhBias))), mid);
}

// Builds the same polynomial as the scalar series, starting from the g⁴ coefficient and
// multiplying by g at each step.
__m128 taylorMean4(__m128 g, __m128 r)
{
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 r2 = _mm_mul_ps(r, r);
    const __m128 t = _mm_sub_ps(one, r2);
    const __m128 threeR2 = _mm_mul_ps(_mm_set1_ps(3.0f), r2);
    __m128 taylor = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(_mm_sub_ps(_mm_set1_ps(2.0f), threeR2), t), r),
                               _mm_set1_ps(0.06666667f));
    taylor = _mm_sub_ps(_mm_mul_ps(taylor, g),
                        _mm_mul_ps(_mm_mul_ps(_mm_sub_ps(one, threeR2), t), _mm_set1_ps(0.083333336f)));
    taylor = _mm_sub_ps(_mm_mul_ps(taylor, g), _mm_mul_ps(_mm_mul_ps(t, r), _mm_set1_ps(0.33333334f)));
    taylor = _mm_add_ps(_mm_mul_ps(taylor, g), _mm_mul_ps(t, _mm_set1_ps(0.5f)));
    return _mm_add_ps(_mm_mul_ps(taylor, g), r);
}

// ln(cosh g + r sinh g) / g
__m128 exactMean4(__m128 g, __m128 r)
{
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 e = fastExp2x4(_mm_mul_ps(g, _mm_set1_ps(kLog2E)));
    // Computes the reciprocal with a true division, as the scalar form does with 1.0f / e.
    const __m128 inverse = _mm_div_ps(_mm_set1_ps(1.0f), e);
    const __m128 coshPlusSinh = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(_mm_sub_ps(e, inverse), r), half),
                                           _mm_mul_ps(_mm_add_ps(inverse, e), half));
    // There is no guard on g: a lane with g = 0 gives NaN here, and that lane is either replaced
    // by the midpoint select or never stored.
    return _mm_div_ps(_mm_mul_ps(fastLog2x4(coshPlusSinh), _mm_set1_ps(kLn2)), g);
}

// narrowRangeResidue on four lanes; only the cases that one of the live lanes takes are computed.
__m128 narrowRangeResidue4(const AdaaTanhShaper& s, __m128 vf, __m128 p, __m128 r, int live)
{
    // Each lane's step and sum are formed exactly as in the scalar form.
    const __m128 g = _mm_mul_ps(_mm_sub_ps(vf, p), _mm_set1_ps(s.drive));
    const __m128 sum = _mm_add_ps(vf, p);
    const __m128 width = absolute(g);
    // Every vanishing lane is also narrow, because kMidpointWidth is smaller than kTaylorWidth.
    const __m128 narrow = _mm_cmplt_ps(width, _mm_set1_ps(kTaylorWidth));
    const __m128 vanishing = _mm_cmplt_ps(width, _mm_set1_ps(kMidpointWidth));
    // live has one bit per lane that holds a real sample; for example, count 3 gives 0b0111.
    // Masking with it means the contents of the spare lanes never pick a branch.
    const int narrowLanes = _mm_movemask_ps(narrow) & live;
    const int vanishingLanes = _mm_movemask_ps(vanishing) & live;

    // Starts at zero so that when every live lane is vanishing, only the midpoint residue gets
    // computed.
    __m128 residue = _mm_setzero_ps();
    if (vanishingLanes != live)
    {
        __m128 mean;
        // If no live lane is narrow, only the exact mean is computed; if every live lane is narrow
        // or vanishing, only the series is computed; in the mixed case both are computed and
        // chosen lane by lane. For example, widths 0.01, 0.2, 0.001, 0.3 give narrowLanes 0b0101,
        // which is the mixed case.
        if (narrowLanes == 0)
            mean = exactMean4(g, r);
        else if ((narrowLanes | vanishingLanes) == live)
            mean = taylorMean4(g, r);
        else
            mean = select(narrow, taylorMean4(g, r), exactMean4(g, r));
        // The same scaling as the scalar residue: norm times the mean minus tanhBias, less the
        // midpoint.
        residue = _mm_sub_ps(_mm_mul_ps(_mm_set1_ps(s.norm), _mm_sub_ps(mean, _mm_set1_ps(s.tanhBias))),
                             _mm_mul_ps(sum, _mm_set1_ps(0.5f)));
    }
    // Vanishing lanes take the midpoint value, as in the scalar form's first branch.
    if (vanishingLanes != 0)
        residue = select(vanishing, midpointResidue4(s, sum), residue);
    return residue;
}

} // namespace

// Mode 1 gives drive 0.1 and bias 0.2, and mode 2 gives 0.3 and 0.06. Any other value, 0 or
// negative included, gives drive 0.03, which is below kAdaaDriveThreshold, so that setting runs
// without anti-aliasing.
ShaperSettings colourShaperSettings(int32_t colourMode)
{
    switch (colourMode)
    {
    case 1:
        return {0.1f, 0.2f};
    case 2:
        return {0.3f, 0.06f};
    default:
        return {0.03f, 0.01f};
    }
}

void AdaaTanhShaper::setup(float newDrive, float newBias)
{
    bias = newBias;
    // Only the stored drive is clamped; the anti-aliasing test below uses newDrive as passed in.
    drive = std::max(newDrive, kMinimumDrive);
    tanhBias = std::tanh(newBias);
    adaa = newDrive > kAdaaDriveThreshold ? 1 : 0;
    // norm makes the slope of S at 0 equal to 1, because that slope is drive (1 - tanh² bias). For
    // example, drive 0.3 and bias 0.06 give tanhBias ≈ 0.05993 and norm ≈ 3.345.
    norm = 1.0f / ((1.0f - tanhBias * tanhBias) * drive);
    // previousTanh is recomputed from the kept previousInput, so the next narrow-range step starts
    // from r under the new drive and bias.
    previousTanh = fastTanh(drive * previousInput + bias);
}

void AdaaTanhShaper::clearHistory()
{
    previousInput = 0.0f;
    // tanh at input 0 is taken with fastTanh, the same function process uses to store
    // previousTanh, while tanhBias itself comes from std::tanh.
    previousTanh = fastTanh(bias);
}

double AdaaTanhShaper::process(double v)
{
    // The single-precision paths work on vf, while the wide-range path receives the double v.
    const float vf = static_cast<float>(v);
    const float p = previousInput;
    const float u = drive * vf + bias;
    const float tanhNow = fastTanh(u);
    double residue;
    // With anti-aliasing off the residue needs no interval at all. Otherwise the wide-range path
    // runs when either the current or the previous tanh argument is beyond kNarrowRangeLimit.
    if (adaa == 0)
        residue = norm * (tanhNow - tanhBias) - vf;
    else if (std::fabs(u) > kNarrowRangeLimit || std::fabs(drive * p + bias) > kNarrowRangeLimit)
        residue = wideRangeResidue(v);
    else
        residue = narrowRangeResidue(*this, vf, p, previousTanh);
    // The history is updated on every path, the wide one included, so the next sample's r is tanh
    // of this input. The input is kept as a float.
    previousTanh = tanhNow;
    previousInput = vf;
    return residue;
}

double AdaaTanhShaper::wideRangeResidue(double v) const
{
    // The previous input was stored as a float; it is widened here.
    const double p = previousInput;
    const double delta = v - p;
    // Mean of S(z) - z over the step: the difference of the antiderivative at its two ends,
    // divided by the step.
    if (std::fabs(delta) > kVanishingInterval)
        return (antiderivative(v) - antiderivative(p)) / delta;
    const double m = p + v;
    // For a step narrower than kVanishingInterval, this is S at the midpoint minus the midpoint,
    // in double precision with std::tanh.
    return (std::tanh(0.5 * drive * m + bias) - tanhBias) * norm - 0.5 * m;
}

double AdaaTanhShaper::antiderivative(double z) const
{
    // ln cosh is even, so the absolute value of the argument is enough.
    const double w = std::fabs(drive * z + static_cast<double>(bias));
    // ln cosh w = w + ln(1 + e^-2w) - ln 2. For w = 1000, exp(-2000) underflows to 0 and the
    // result is 1000 - 0.693, where cosh itself would overflow.
    const double logCosh = std::log1p(std::exp(-2.0 * w)) + w - kLn2Double;
    // Integrating norm (tanh(drive z + bias) - tanhBias) - z gives norm (ln cosh / drive -
    // tanhBias z) - z²/2.
    return (logCosh / drive - tanhBias * z) * norm - 0.5 * z * z;
}

inline void AdaaTanhShaper::processFour(const double* v, float* residue, int32_t count)
{
    // Converts count doubles, from 1 to 4, to float lanes; processSpan only calls this with at
    // least one sample.
    const __m128 vf = lanes::narrowFour(v, count);
    const __m128 driveV = _mm_set1_ps(drive);
    const __m128 biasV = _mm_set1_ps(bias);
    const __m128 u = _mm_add_ps(_mm_mul_ps(driveV, vf), biasV);
    const __m128 tanhNow = fastTanhx4(u);
    // Lane k's previous input is lane k - 1's input, and lane 0's is the stored history.
    const __m128 p = laggedByOne(vf, previousInput);

    __m128 result;
    // Without anti-aliasing the lanes do not depend on each other, but the history is still
    // updated below.
    if (adaa == 0)
        result = _mm_sub_ps(_mm_mul_ps(_mm_set1_ps(norm), _mm_sub_ps(tanhNow, _mm_set1_ps(tanhBias))), vf);
    else
    {
        // Narrow-range residues are computed for every live lane first; wide lanes are overwritten
        // afterwards. For example, count 2 gives the live mask 0b0011.
        result = narrowRangeResidue4(*this, vf, p, laggedByOne(tanhNow, previousTanh), (1 << count) - 1);
        const __m128 limit = _mm_set1_ps(kNarrowRangeLimit);
        // Each lane's previous tanh argument, for the same limit test that process applies to
        // drive * p + bias.
        const __m128 previousArgument = _mm_add_ps(_mm_mul_ps(driveV, p), biasV);
        const int wide = _mm_movemask_ps(_mm_or_ps(_mm_cmpgt_ps(absolute(u), limit),
                                                   _mm_cmpgt_ps(absolute(previousArgument), limit))) &
                         ((1 << count) - 1);
        // The scalar fallback runs only when at least one live lane has left the narrow range.
        if (wide != 0)
            result = withWideRangeLanes(result, wide, v, p);
    }
    lanes::storeFirst(result, residue, count);
    // The history comes from the last live lane; for example, a tail of 3 samples leaves lane 2's
    // input and tanh.
    previousInput = lane(vf, count - 1);
    previousTanh = lane(tanhNow, count - 1);
}

// Four consecutive samples of this channel in the lanes: each lane's previous input and tanh are the lane
// before it, so the lanes give exactly what four calls of process give.
void AdaaTanhShaper::processSpan(const double* v, float* residue, int32_t count)
{
    // When wide kernels exist, the whole span goes through them, with processFour picking up
    // leftovers.
    if (const ColourShaperKernels* wide = wideColourShaperKernels())
    {
        processSpanInEights(*wide, v, residue, count);
        return;
    }
    // A local copy, which the residue stores cannot alias, keeps the settings in registers; whole groups of
    // four take the fixed-width form.
    AdaaTanhShaper local = *this;
    // Works on a copy; an empty or negative count runs nothing and writes back unchanged history.
    int32_t start = 0;
    for (; start + 4 <= count; start += 4)
        local.processFour(v + start, residue + start, 4);
    // The last 1 to 3 samples take the same four-lane form with a shorter live mask.
    if (start < count)
        local.processFour(v + start, residue + start, count - start);
    // processFour changes nothing else, so only the history is copied back.
    previousInput = local.previousInput;
    previousTanh = local.previousTanh;
}

// Groups of eight in AVX2 lanes, and a group of four where eight cannot go: at the end, or where a lane needs
// the scalar path.
void AdaaTanhShaper::processSpanInEights(const ColourShaperKernels& wide, const double* v, float* residue,
                                         int32_t count)
{
    // The loop alternates between the two forms. Eights run until a group has a wide lane or fewer
    // than eight samples remain; then one group of up to four goes through processFour, which can
    // handle wide lanes, and eights are tried again from there. For example, count 21 with no wide
    // lanes goes 16 by eights, 4, then 1. A count of zero or less stops at once.
    int32_t start = 0;
    while (true)
    {
        // shapeEights works on this shaper directly, so its history is current when processFour
        // runs.
        start += wide.shapeEights(*this, v + start, residue + start, count - start);
        const int32_t rest = std::min(count - start, 4);
        if (rest <= 0)
            break;
        processFour(v + start, residue + start, rest);
        start += rest;
    }
}

// The rare lanes whose interval leaves the narrow range take the scalar double-precision path.
__m128 AdaaTanhShaper::withWideRangeLanes(__m128 result, int wide, const double* inputs,
                                          __m128 previous) const
{
    // 16-byte alignment is needed for _mm_store_ps and _mm_load_ps.
    alignas(16) float results[4];
    _mm_store_ps(results, result);
    for (int element = 0; element < 4; ++element)
    {
        // Lanes in the narrow range keep the values already computed.
        if ((wide & (1 << element)) == 0)
            continue;
        // A copy lets each lane use its own previous input without touching the real history,
        // which processFour sets afterwards.
        AdaaTanhShaper single = *this;
        single.previousInput = lane(previous, element);
        // Like process, this passes the original double sample together with a float previous
        // input.
        results[element] = static_cast<float>(single.wideRangeResidue(inputs[element]));
    }
    return _mm_load_ps(results);
}

} // namespace solk
