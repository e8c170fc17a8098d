/*
 * Eight-lane AVX2 forms of the two-channel core's stateless span steps: the cubic clipper's
 * residue, the gain change, the output write, drive scaling and residue division, plus wrappers
 * over the overlapped steady-core loops. Each loop steps through kSpan samples eight at a time.
 * Channel data arrives either as separate arrays or interleaved in pairs, which is two floats per
 * sample index. driveSpan writes colour.driveScale, and divideResidue reads it, so for a given
 * span divideResidue must come after driveSpan. The functions are exported through
 * stereoSpanKernels.
 */
#include "engine/StereoSpanWide.h"

#include "engine/CompressionCoreSteps.h"
#include "engine/FastMath.h"

#include <immintrin.h>

#include <algorithm>

// Compiled for AVX2 (never FMA); only called once the processor is known to have it.
#pragma GCC push_options
#include "engine/WideTarget.h"

#include "engine/EightLanes.h"
#include "engine/FastMathWide.h"

namespace solk::SOLK_WIDE
{

namespace
{

using stereo_core::kSpan;

// Broadcast constants of one clipper's ceiling c, computed once per span instead of for each
// block. For c = 1 they are 1, 12, 3 and 0.6667.
struct ClipShape
{
    __m256 ceiling, insideDivisor, cubicDivisor, limit;

    explicit ClipShape(const CubicClipper& clipper)
        : ceiling(splat(clipper.ceiling)), insideDivisor(splat(12.0f * clipper.ceiling * clipper.ceiling)),
          cubicDivisor(splat(3.0f * clipper.ceiling * clipper.ceiling)),
          limit(splat(2.0f * clipper.ceiling / 3.0f))
    {
    }
};

// CubicClipper::processFour on eight lanes.
__m256 clipResidue(CubicClipper& clipper, __m256 x, const ClipShape& shape)
{
    // clipper.previous carries the block's last lane into the next call, so the pairing of each
    // sample with the one before continues across blocks and spans.
    const __m256 p = laggedByOne(x, clipper.previous);
    clipper.previous = lastLane(x);
    const __m256 x2 = _mm256_mul_ps(x, x);
    const __m256 bothInside = _mm256_and_ps(_mm256_cmp_ps(absolute(x), shape.ceiling, _CMP_LE_OS),
                                            _mm256_cmp_ps(absolute(p), shape.ceiling, _CMP_LE_OS));
    // -(x + p)(x² + p²) / 12c² equals (F(x) − F(p)) / (x − p) for F = −x⁴/12c², the antiderivative
    // of the cubic residue. Because the division is done in closed form, x == p needs no special
    // case. For c = 1 and x = p = 0.5 it gives −0.04167, the same value as the cubic below.
    const __m256 inside =
        _mm256_div_ps(_mm256_mul_ps(negated(_mm256_add_ps(x, p)), _mm256_add_ps(x2, _mm256_mul_ps(p, p))),
                      shape.insideDivisor);
    const __m256 beyondX = _mm256_cmp_ps(absolute(x), shape.ceiling, _CMP_GE_OS);
    // sign(x)·2c/3 − x, so x plus a full residue lands on ±2c/3. For c = 1 and x = 1.5 this gives
    // −0.8333. At |x| = c it meets the cubic's −c/3.
    const __m256 beyond = _mm256_sub_ps(_mm256_or_ps(shape.limit, _mm256_and_ps(splat(-0.0f), x)), x);
    const __m256 cubic = _mm256_div_ps(negated(_mm256_mul_ps(x2, x)), shape.cubicDivisor);
    // When both samples are inside, the averaged form wins. Otherwise x beyond the ceiling takes
    // the flat limit, and x inside with p beyond takes the plain cubic.
    return select(bothInside, inside, select(beyondX, beyond, cubic));
}

// core::gainChangeFour on eight lanes.
__m256 gainChange(__m256 x1, __m256 gr, __m256 makeup)
{
    // u rises linearly and stops at 1 once gr reaches 3, so from then on e = gr − makeup. For
    // example, gr = 1.5 gives u = 0.5 and e = gr − 0.75 makeup.
    const __m256 u = _mm256_min_ps(_mm256_div_ps(gr, splat(3.0f)), splat(1.0f));
    const __m256 e =
        _mm256_sub_ps(gr, _mm256_mul_ps(_mm256_mul_ps(_mm256_sub_ps(splat(2.0f), u), u), makeup));
    const __m256 gain = fastExp2x8(_mm256_mul_ps(negated(e), splat(core::kDbToLog2)));
    // The gain is applied only where gr > 0 and e != 0. An unordered compare counts a NaN e as
    // unequal. Every other lane returns a change of exactly zero.
    const __m256 reduced = _mm256_and_ps(_mm256_cmp_ps(gr, _mm256_setzero_ps(), _CMP_GT_OS),
                                         _mm256_cmp_ps(e, _mm256_setzero_ps(), _CMP_NEQ_UQ));
    const __m256 xg = select(reduced, _mm256_mul_ps(x1, gain), x1);
    return _mm256_sub_ps(xg, x1);
}

} // namespace

void clipSpan(CubicClipper& clipper, const float* in, float* out, float amount)
{
    const ClipShape shape(clipper);
    for (int32_t k = 0; k < kSpan; k += 8)
    {
        const __m256 x = _mm256_loadu_ps(in + k);
        _mm256_storeu_ps(out + k,
                         _mm256_add_ps(x, _mm256_mul_ps(splat(amount), clipResidue(clipper, x, shape))));
    }
}

void gainChangeSpan(stereo_core::StereoSpan& span)
{
    for (int32_t k = 0; k < kSpan; k += 8)
    {
        // One makeup value per sample serves both channels.
        const __m256 makeup = _mm256_loadu_ps(span.makeup + k);
        __m256 x[2], g[2], d[2];
        for (int32_t c = 0; c < 2; ++c)
        {
            x[c] = _mm256_loadu_ps(span.x1[c] + k);
            g[c] = _mm256_loadu_ps(span.gr[c] + k);
            d[c] = gainChange(x[c], g[c], makeup);
        }
        interleave(x[0], x[1], span.x1Pairs + 2 * k);
        interleave(g[0], g[1], span.grPairs + 2 * k);
        interleave(d[0], d[1], span.changePairs + 2 * k);
    }
}

void writeSpan(const WideOutputSpan& o, float& largestGr)
{
    // The clipper states are copied into locals and stored back after the loop.
    const ClipShape shape[2] = {ClipShape(*o.clippers[0]), ClipShape(*o.clippers[1])};
    CubicClipper clippers[2] = {*o.clippers[0], *o.clippers[1]};
    __m256 largest = splat(largestGr);
    for (int32_t k = 0; k < kSpan; k += 8)
    {
        __m256 finished[2];
        deinterleave(o.x4Pairs + 2 * k, finished[0], finished[1]);
        for (int32_t c = 0; c < 2; ++c)
        {
            const __m256 clipped = clipResidue(clippers[c], finished[c], shape[c]);
            finished[c] = _mm256_add_ps(finished[c], _mm256_mul_ps(splat(o.amount), clipped));
            // The clipper is still run on the finished signal when listening, so its previous
            // sample stays current if listen is switched off.
            if (o.listen)
                finished[c] = _mm256_loadu_ps(o.span.h[c] + k);
            _mm256_storeu_ps(o.out[c] + k, finished[c]);
            // Every lane of every channel is folded into the running maximum, seeded with the
            // caller's largestGr.
            largest = _mm256_max_ps(_mm256_loadu_ps(o.span.gr[c] + k), largest);
        }
    }
    *o.clippers[0] = clippers[0];
    *o.clippers[1] = clippers[1];
    // The eight lanes are reduced to one value after the loop rather than in every block.
    alignas(32) float lanesOfLargest[8];
    _mm256_store_ps(lanesOfLargest, largest);
    for (float value : lanesOfLargest)
        largestGr = std::max(largestGr, value);
}

void driveSpan(stereo_core::StereoSpan& span, stereo_core::ColourPairs& colour,
               const core::ColourDrive& drive, const float (&previousGr)[2])
{
    // For example, driveGain 0.25 gives g8 = 2; an envelope of 0.2 then gives lowLevel = 0.15 ·
    // min(0.4, 1) = 0.06.
    const __m256 g8 = splat(8.0f * drive.driveGain);
    // The shelved signal replaces x2 only when a shelf amount is set.
    const float* shaped = drive.shelfAmount > 0.0f ? colour.shelved : colour.x2;
    // Each channel's gain reduction is used one sample late, so the first sample of the span takes
    // the last one of the previous span.
    float lastGr[2] = {previousGr[0], previousGr[1]};
    for (int32_t k = 0; k < kSpan; k += 8)
    {
        __m256 envelope[2], xs[2], scale[2];
        deinterleave(colour.envelope + 2 * k, envelope[0], envelope[1]);
        deinterleave(shaped + 2 * k, xs[0], xs[1]);
        for (int32_t c = 0; c < 2; ++c)
        {
            const __m256 gr = _mm256_loadu_ps(span.gr[c] + k);
            const __m256 lowLevel =
                _mm256_mul_ps(splat(0.15f), _mm256_min_ps(_mm256_mul_ps(g8, envelope[c]), splat(1.0f)));
            scale[c] = _mm256_mul_ps(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(splat(drive.slamWeight),
                                                                               laggedByOne(gr, lastGr[c])),
                                                                 splat(drive.releaseFactor)),
                                                   lowLevel),
                                     g8);
            lastGr[c] = lastLane(gr);
            for (int32_t half = 0; half < 2; ++half)
            {
                const __m128 x = half == 0 ? _mm256_castps256_ps128(xs[c]) : _mm256_extractf128_ps(xs[c], 1);
                // Each float is widened before the multiply. A product of two single-precision
                // values is exact in double, so v gets the unrounded product.
                const __m128 d =
                    half == 0 ? _mm256_castps256_ps128(scale[c]) : _mm256_extractf128_ps(scale[c], 1);
                _mm256_storeu_pd(span.v[c] + k + 4 * half,
                                 _mm256_mul_pd(_mm256_cvtps_pd(x), _mm256_cvtps_pd(d)));
            }
        }
        interleave(scale[0], scale[1], colour.driveScale + 2 * k);
    }
}

void divideResidue(const stereo_core::StereoSpan& span, stereo_core::ColourPairs& colour)
{
    for (int32_t k = 0; k < kSpan; k += 8)
    {
        __m256 scale[2];
        // These scales are the ones driveSpan wrote for the same span.
        deinterleave(colour.driveScale + 2 * k, scale[0], scale[1]);
        interleave(_mm256_div_ps(_mm256_loadu_ps(span.residue[0] + k), scale[0]),
                   _mm256_div_ps(_mm256_loadu_ps(span.residue[1] + k), scale[1]), colour.residue + 2 * k);
    }
}

// The overlapped loops of the steady core, built here so that they take this file's instruction set.
void overlapHighPassAndFeed(const stereo_core::OverlapSpans& o, const float* const* key, float hpfAmount)
{
    const stereo_core::OverlapSpans local = o; // a copy, which no store in the loops can alias
    stereo_core::overlapHighPassAndFeed(local, key, hpfAmount);
}

void overlapFollowAndFinish(const stereo_core::OverlapSpans& o, DetectorState4& detector,
                            const BallisticsCoefficients4& k, bool hold, bool averaging)
{
    // As in overlapHighPassAndFeed, the span and the coefficients are copied to locals that no
    // store in the loops can alias.
    const stereo_core::OverlapSpans local = o;
    const BallisticsCoefficients4 coefficients = k;
    stereo_core::overlapFollowAndFinish(local, detector, coefficients, hold, averaging);
}

// The exported table through which callers reach this file's functions.
const StereoSpanKernels stereoSpanKernels{&clipSpan,
                                          &gainChangeSpan,
                                          &writeSpan,
                                          &driveSpan,
                                          &divideResidue,
                                          &overlapHighPassAndFeed,
                                          &overlapFollowAndFinish};

} // namespace solk::SOLK_WIDE

#pragma GCC pop_options
