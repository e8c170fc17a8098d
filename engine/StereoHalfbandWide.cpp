#include "engine/StereoHalfbandWide.h"

#include "engine/HalfbandIir.h"

#include <immintrin.h>

// Everything below is compiled for AVX2 (never FMA), and is only called once the processor is known to have
// it. The schedule header comes after the switch so that its templates take it too; they are instantiated
// here only with this file's own types.
#pragma GCC push_options
#include "engine/WideTarget.h"

#include "engine/SkewedAllpassSteps.h"

namespace solk::SOLK_WIDE
{

namespace
{

constexpr int32_t kSections = kHalfbandIirCoefficientCount / 2;

__m256d joined(__m128d low, __m128d high)
{
    return _mm256_insertf128_pd(_mm256_castpd128_pd256(low), high, 1);
}

__m128d lowHalf(__m256d v)
{
    return _mm256_castpd256_pd128(v);
}

__m128d highHalf(__m256d v)
{
    return _mm256_extractf128_pd(v, 1);
}

// Two StereoAllpassChains of kSections sections held in locals, side by side in the lanes.
struct PairedAllpassRegisters
{
    static constexpr int32_t kSections = SOLK_WIDE::kSections;
    __m256d coef[kSections];
    __m256d previousInput[kSections];
    __m256d previousOutput[kSections];

    PairedAllpassRegisters(const StereoAllpassChain& first, const StereoAllpassChain& second)
    {
        for (int32_t s = 0; s < kSections; ++s)
        {
            coef[s] = _mm256_setr_pd(first.coef[s], first.coef[s], second.coef[s], second.coef[s]);
            previousInput[s] = joined(_mm_load_pd(first.x[s]), _mm_load_pd(second.x[s]));
            previousOutput[s] = joined(_mm_load_pd(first.y[s]), _mm_load_pd(second.y[s]));
        }
    }

    __m256d section(int32_t s, __m256d in)
    {
        const __m256d y =
            _mm256_add_pd(_mm256_mul_pd(coef[s], _mm256_sub_pd(in, previousOutput[s])), previousInput[s]);
        const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), y);
        const __m256d tiny = _mm256_cmp_pd(magnitude, _mm256_set1_pd(kFilterStateFlushLevel), _CMP_LT_OS);
        previousInput[s] = in;
        previousOutput[s] = _mm256_andnot_pd(tiny, y);
        return previousOutput[s];
    }

    __m256d output(int32_t s) const { return previousOutput[s]; }

    void store(StereoAllpassChain& first, StereoAllpassChain& second) const
    {
        for (int32_t s = 0; s < kSections; ++s)
        {
            _mm_store_pd(first.x[s], lowHalf(previousInput[s]));
            _mm_store_pd(second.x[s], highHalf(previousInput[s]));
            _mm_store_pd(first.y[s], lowHalf(previousOutput[s]));
            _mm_store_pd(second.y[s], highHalf(previousOutput[s]));
        }
    }
};

__m128d widened(float x0, float x1)
{
    return _mm_cvtps_pd(_mm_setr_ps(x0, x1, 0.0f, 0.0f));
}

// The same two channels for both chains.
__m256d twice(float x0, float x1)
{
    return _mm256_cvtps_pd(_mm_setr_ps(x0, x1, x0, x1));
}

// 0.5 (first + second) of each channel, narrowed: lanes 0 and 1 hold the two channels.
__m128 halfSum(__m256d y)
{
    return _mm_cvtpd_ps(_mm_mul_pd(_mm_set1_pd(0.5), _mm_add_pd(lowHalf(y), highHalf(y))));
}

// Each lane rounded to single precision and widened again, as between the interpolator and the decimator.
__m256d throughFloat(__m256d v)
{
    return _mm256_cvtps_pd(_mm256_cvtpd_ps(v));
}

template <int Index> float lane(__m128 v)
{
    return _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(Index, Index, Index, Index)));
}

// The interpolator's chains followed by the decimator's, run as one chain of twice as many sections. The
// decimator's first section takes the interpolator's newest pair, rounded to single precision, in lanes 0
// and 1, and the pair before it in lanes 2 and 3: its second chain works one sample late.
struct UpThenDownRegisters
{
    static constexpr int32_t kSections = 2 * PairedAllpassRegisters::kSections;
    static constexpr int32_t kLink = PairedAllpassRegisters::kSections;
    PairedAllpassRegisters up;
    PairedAllpassRegisters down;
    __m256d lastPair; // lanes 2 and 3: the odd pair the decimator's second chain takes next

    explicit UpThenDownRegisters(const StereoHalfband& filter)
        : up(filter.upA, filter.upB), down(filter.downA, filter.downB),
          lastPair(joined(_mm_setzero_pd(), _mm_loadu_pd(filter.held)))
    {
    }

    __m256d section(int32_t s, __m256d in)
    {
        if (s < kLink)
            return up.section(s, in);
        if (s > kLink)
            return down.section(s - kLink, in);
        const __m256d pair = throughFloat(in);
        const __m256d decimatorInput = _mm256_blend_pd(pair, lastPair, 0xC);
        lastPair = pair;
        return down.section(0, decimatorInput);
    }

    __m256d output(int32_t s) const { return s < kLink ? up.output(s) : down.output(s - kLink); }

    void store(StereoHalfband& filter) const
    {
        up.store(filter.upA, filter.upB);
        down.store(filter.downA, filter.downB);
        _mm_storeu_pd(filter.held, highHalf(lastPair));
    }
};

} // namespace

void upsample(StereoHalfband& filter, const float* in0, const float* in1, float* out0, float* out1, int32_t n)
{
    PairedAllpassRegisters chains(filter.upA, filter.upB);
    runSkewedAllpass(
        chains, n, [&](int32_t m) { return twice(in0[m], in1[m]); },
        [&](int32_t m, __m256d y)
        {
            const __m128 evenThenOdd = _mm256_cvtpd_ps(y);
            out0[2 * m] = _mm_cvtss_f32(evenThenOdd);
            out1[2 * m] = lane<1>(evenThenOdd);
            out0[2 * m + 1] = lane<2>(evenThenOdd);
            out1[2 * m + 1] = lane<3>(evenThenOdd);
        });
    chains.store(filter.upA, filter.upB);
}

void downsample(StereoHalfband& filter, const float* in0, const float* in1, float* out0, float* out1,
                int32_t n)
{
    PairedAllpassRegisters chains(filter.downA, filter.downB);
    const __m128d pending = _mm_loadu_pd(filter.held);
    // The second chain takes each odd sample one step late.
    runSkewedAllpass(
        chains, n,
        [&](int32_t m)
        {
            const __m128d even = widened(in0[2 * m], in1[2 * m]);
            return joined(even, m == 0 ? pending : widened(in0[2 * m - 1], in1[2 * m - 1]));
        },
        [&](int32_t m, __m256d y)
        {
            const __m128 out = halfSum(y);
            out0[m] = _mm_cvtss_f32(out);
            out1[m] = lane<1>(out);
        });
    if (n > 0)
        _mm_storeu_pd(filter.held, widened(in0[2 * n - 1], in1[2 * n - 1]));
    chains.store(filter.downA, filter.downB);
}

void interpolateAndDecimate(StereoHalfband& filter, float* samples0, float* samples1, int32_t n)
{
    UpThenDownRegisters chains(filter);
    runSkewedAllpass(
        chains, n, [&](int32_t m) { return twice(samples0[m], samples1[m]); },
        [&](int32_t m, __m256d y)
        {
            const __m128 out = halfSum(y);
            samples0[m] = _mm_cvtss_f32(out);
            samples1[m] = lane<1>(out);
        });
    chains.store(filter);
}

const StereoHalfbandKernels stereoHalfbandKernels{&upsample, &downsample, &interpolateAndDecimate};

} // namespace solk::SOLK_WIDE

#pragma GCC pop_options
