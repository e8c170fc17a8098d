#pragma once

#include "engine/Biquad.h"

#include <emmintrin.h>

#include <cmath>

namespace solk
{

// Two biquads stepped together, one per double-precision lane: each lane gives exactly Biquad::process.
struct BiquadPair
{
    __m128d b0, b1, b2, a1, a2, z1, z2;

    BiquadPair(const Biquad& first, const Biquad& second)
        : b0(_mm_setr_pd(first.b0, second.b0)), b1(_mm_setr_pd(first.b1, second.b1)),
          b2(_mm_setr_pd(first.b2, second.b2)), a1(_mm_setr_pd(first.a1, second.a1)),
          a2(_mm_setr_pd(first.a2, second.a2)), z1(_mm_setr_pd(first.z1, second.z1)),
          z2(_mm_setr_pd(first.z2, second.z2))
    {
    }

    // x0 and x1 in, the two outputs narrowed to single precision in the low lanes.
    __m128 process(float x0, float x1) { return process(_mm_setr_ps(x0, x1, 0.0f, 0.0f)); }

    // The low two lanes in and out.
    __m128 process(__m128 x)
    {
        const __m128d in = _mm_cvtps_pd(x);
        const __m128d y = _mm_add_pd(_mm_mul_pd(b0, in), z1);
        z1 = flushed(_mm_add_pd(_mm_sub_pd(_mm_mul_pd(b1, in), _mm_mul_pd(a1, y)), z2));
        z2 = flushed(_mm_sub_pd(_mm_mul_pd(b2, in), _mm_mul_pd(a2, y)));
        return _mm_cvtpd_ps(y);
    }

    void storeStates(Biquad& first, Biquad& second) const
    {
        _mm_storel_pd(&first.z1, z1);
        _mm_storeh_pd(&second.z1, z1);
        _mm_storel_pd(&first.z2, z2);
        _mm_storeh_pd(&second.z2, z2);
    }

    static __m128d flushed(__m128d v)
    {
        const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), v);
        return _mm_andnot_pd(_mm_cmplt_pd(magnitude, _mm_set1_pd(kFilterStateFlushLevel)), v);
    }
};

// Two first-order filters held in biquads (b2 = a2 = 0) stepped together. While the second state is +0 it
// stays +0 for finite samples, and adding it to the first state's sum changes nothing once that is flushed,
// so each lane gives exactly Biquad::process with one multiply-add chain less.
struct FirstOrderPair
{
    __m128d b0, b1, a1, z1;

    static bool holds(const Biquad& f)
    {
        return f.b2 == 0.0 && f.a2 == 0.0 && f.z2 == 0.0 && !std::signbit(f.z2);
    }

    FirstOrderPair(const Biquad& first, const Biquad& second)
        : b0(_mm_setr_pd(first.b0, second.b0)), b1(_mm_setr_pd(first.b1, second.b1)),
          a1(_mm_setr_pd(first.a1, second.a1)), z1(_mm_setr_pd(first.z1, second.z1))
    {
    }

    __m128 process(float x0, float x1)
    {
        const __m128d in = _mm_cvtps_pd(_mm_setr_ps(x0, x1, 0.0f, 0.0f));
        const __m128d y = _mm_add_pd(_mm_mul_pd(b0, in), z1);
        z1 = BiquadPair::flushed(_mm_sub_pd(_mm_mul_pd(b1, in), _mm_mul_pd(a1, y)));
        return _mm_cvtpd_ps(y);
    }

    void storeStates(Biquad& first, Biquad& second) const
    {
        _mm_storel_pd(&first.z1, z1);
        _mm_storeh_pd(&second.z1, z1);
    }
};

} // namespace solk
