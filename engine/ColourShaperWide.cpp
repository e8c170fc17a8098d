/*
 * Computes the shaper span eight samples at a time in 256-bit lanes. shapeEights feeds whole
 * groups of eight to shapeEight. shapeEight converts the inputs and forms their tanh arguments,
 * then tests every lane's current and previous argument against kNarrowRangeLimit before anything
 * is written. It rejects a group that fails the test and leaves it to the caller's four-lane path;
 * otherwise it computes narrow-range residues and advances the shaper's history.
 * colourShaperKernels exposes the entry point that processSpan reaches through
 * wideColourShaperKernels.
 */
#include "engine/ColourShaperWide.h"

#include "engine/ColourShaperConstants.h"
#include "engine/FastMath.h"

#include <immintrin.h>

// Compiled for AVX2 (never FMA); only called once the processor is known to have it. Every function mirrors
// its four-lane twin in ColourShaper.cpp operation for operation.
#pragma GCC push_options
#include "engine/WideTarget.h"

#include "engine/EightLanes.h"
#include "engine/FastMathWide.h"

namespace solk::SOLK_WIDE
{

namespace
{

using namespace shaper_constants;

// Reads exactly eight doubles, so it is used only for full groups; x[0..3] fill the low half, so
// lane k holds x[k].
__m256 narrowEight(const double* x)
{
    return _mm256_set_m128(_mm256_cvtpd_ps(_mm256_loadu_pd(x + 4)), _mm256_cvtpd_ps(_mm256_loadu_pd(x)));
}

// The eight-lane form of the vanishing-step case: S at each lane's midpoint, minus that midpoint.
__m256 midpointResidue8(const AdaaTanhShaper& s, __m256 sum)
{
    const __m256 mid = _mm256_mul_ps(sum, splat(0.5f));
    const __m256 shaped = fastTanhx8(_mm256_add_ps(_mm256_mul_ps(mid, splat(s.drive)), splat(s.bias)));
    return _mm256_sub_ps(_mm256_mul_ps(splat(s.norm), _mm256_sub_ps(shaped, splat(s.tanhBias))), mid);
}

// The same Horner-form series as the scalar and four-lane forms, starting from the g⁴ coefficient.
__m256 taylorMean8(__m256 g, __m256 r)
{
    const __m256 one = splat(1.0f);
    const __m256 r2 = _mm256_mul_ps(r, r);
    const __m256 t = _mm256_sub_ps(one, r2);
    const __m256 threeR2 = _mm256_mul_ps(splat(3.0f), r2);
    __m256 taylor = _mm256_mul_ps(_mm256_mul_ps(_mm256_mul_ps(_mm256_sub_ps(splat(2.0f), threeR2), t), r),
                                  splat(0.06666667f));
    taylor = _mm256_sub_ps(_mm256_mul_ps(taylor, g),
                           _mm256_mul_ps(_mm256_mul_ps(_mm256_sub_ps(one, threeR2), t), splat(0.083333336f)));
    taylor = _mm256_sub_ps(_mm256_mul_ps(taylor, g), _mm256_mul_ps(_mm256_mul_ps(t, r), splat(0.33333334f)));
    taylor = _mm256_add_ps(_mm256_mul_ps(taylor, g), _mm256_mul_ps(t, splat(0.5f)));
    return _mm256_add_ps(_mm256_mul_ps(taylor, g), r);
}

// ln(cosh g + r sinh g) / g
__m256 exactMean8(__m256 g, __m256 r)
{
    const __m256 half = splat(0.5f);
    const __m256 e = fastExp2x8(_mm256_mul_ps(g, splat(kLog2E)));
    const __m256 inverse = _mm256_div_ps(splat(1.0f), e);
    const __m256 coshPlusSinh =
        _mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(_mm256_sub_ps(e, inverse), r), half),
                      _mm256_mul_ps(_mm256_add_ps(inverse, e), half));
    // g is not guarded; lanes where it is zero are vanishing lanes, and the final select replaces
    // them.
    return _mm256_div_ps(_mm256_mul_ps(fastLog2x8(coshPlusSinh), splat(kLn2)), g);
}

// All eight lanes live; only the cases that one of them takes are computed.
__m256 narrowRangeResidue8(const AdaaTanhShaper& s, __m256 vf, __m256 p, __m256 r)
{
    // Every lane holds a real sample, so no live mask is needed and the lane masks are compared
    // with all eight bits.
    constexpr int kAll = 0xFF;
    const __m256 g = _mm256_mul_ps(_mm256_sub_ps(vf, p), splat(s.drive));
    const __m256 sum = _mm256_add_ps(vf, p);
    const __m256 width = absolute(g);
    const __m256 narrow = _mm256_cmp_ps(width, splat(kTaylorWidth), _CMP_LT_OS);
    const __m256 vanishing = _mm256_cmp_ps(width, splat(kMidpointWidth), _CMP_LT_OS);
    // Bit k of each mask is lane k's comparison result.
    const int narrowLanes = _mm256_movemask_ps(narrow);
    const int vanishingLanes = _mm256_movemask_ps(vanishing);

    __m256 residue = _mm256_setzero_ps();
    // Skips the interval mean entirely when every lane is vanishing.
    if (vanishingLanes != kAll)
    {
        __m256 mean;
        // Uses the exact mean only, the series only, or both chosen by lane, following the same
        // three cases as the four-lane form.
        if (narrowLanes == 0)
            mean = exactMean8(g, r);
        else if ((narrowLanes | vanishingLanes) == kAll)
            mean = taylorMean8(g, r);
        else
            mean = select(narrow, taylorMean8(g, r), exactMean8(g, r));
        residue = _mm256_sub_ps(_mm256_mul_ps(splat(s.norm), _mm256_sub_ps(mean, splat(s.tanhBias))),
                                _mm256_mul_ps(sum, splat(0.5f)));
    }
    // Vanishing lanes take the midpoint residue.
    if (vanishingLanes != 0)
        residue = select(vanishing, midpointResidue8(s, sum), residue);
    return residue;
}

// One group of eight; false, with nothing written or changed, when a lane is in the wide range.
bool shapeEight(AdaaTanhShaper& s, const double* v, float* residue)
{
    const __m256 vf = narrowEight(v);
    const __m256 driveV = splat(s.drive);
    const __m256 biasV = splat(s.bias);
    const __m256 u = _mm256_add_ps(_mm256_mul_ps(driveV, vf), biasV);
    const __m256 tanhNow = fastTanhx8(u);
    // Lane 0's previous input is the shaper's stored history; every other lane takes the input of
    // the lane before it.
    const __m256 p = laggedByOne(vf, s.previousInput);

    __m256 result;
    // Without anti-aliasing no range test is made, so such a group is always accepted.
    if (s.adaa == 0)
        result = _mm256_sub_ps(_mm256_mul_ps(splat(s.norm), _mm256_sub_ps(tanhNow, splat(s.tanhBias))), vf);
    else
    {
        const __m256 limit = splat(kNarrowRangeLimit);
        const __m256 previousArgument = _mm256_add_ps(_mm256_mul_ps(driveV, p), biasV);
        // The range test comes before any store, so a rejected group leaves both the residues and
        // the history untouched for processFour to redo.
        const __m256 wide = _mm256_or_ps(_mm256_cmp_ps(absolute(u), limit, _CMP_GT_OS),
                                         _mm256_cmp_ps(absolute(previousArgument), limit, _CMP_GT_OS));
        if (_mm256_movemask_ps(wide) != 0)
            return false;
        result = narrowRangeResidue8(s, vf, p, laggedByOne(tanhNow, s.previousTanh));
    }
    // The residue pointer advances by eight from wherever the caller starts, so the store is
    // unaligned.
    _mm256_storeu_ps(residue, result);
    // The history comes from lane 7, the last sample of the group.
    s.previousInput = lastLane(vf);
    s.previousTanh = lastLane(tanhNow);
    return true;
}

} // namespace

int32_t shapeEights(AdaaTanhShaper& shaper, const double* v, float* residue, int32_t count)
{
    int32_t start = 0;
    // Only whole groups are run; for example, count 20 with a wide lane in the second group
    // returns 8, and the same count with no wide lanes returns 16.
    for (; start + 8 <= count; start += 8)
        if (!shapeEight(shaper, v + start, residue + start))
            break;
    return start;
}

// The function table through which processSpan reaches this kernel.
const ColourShaperKernels colourShaperKernels{&shapeEights};

} // namespace solk::SOLK_WIDE

#pragma GCC pop_options
