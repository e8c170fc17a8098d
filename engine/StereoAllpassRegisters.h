#pragma once

#include "engine/Allpass.h"

#include <emmintrin.h>

#include <cstdint>

namespace solk
{

// A StereoAllpassChain of N sections held in locals over a run of samples, so its states can live in
// registers. A section's previous input is the previous section's previous output, so only the chain's
// previous input and the sections' previous outputs are kept. Each step is the chain's own, operation for
// operation.
template <int32_t N> struct StereoAllpassRegisters
{
    __m128d coef[N];
    __m128d input;
    __m128d out[N];

    explicit StereoAllpassRegisters(const StereoAllpassChain& chain)
    {
        input = _mm_load_pd(chain.x[0]);
        for (int32_t s = 0; s < N; ++s)
        {
            coef[s] = _mm_set1_pd(chain.coef[s]);
            out[s] = _mm_load_pd(chain.y[s]);
        }
    }

    __m128d process(__m128d in)
    {
        const __m128d threshold = _mm_set1_pd(kFilterStateFlushLevel);
        const __m128d signBit = _mm_set1_pd(-0.0);
        __m128d previousInput = input;
        input = in;
        for (int32_t s = 0; s < N; ++s)
        {
            const __m128d previousOutput = out[s];
            const __m128d y = _mm_add_pd(_mm_mul_pd(coef[s], _mm_sub_pd(in, previousOutput)), previousInput);
            out[s] = _mm_andnot_pd(_mm_cmplt_pd(_mm_andnot_pd(signBit, y), threshold), y);
            previousInput = previousOutput;
            in = out[s];
        }
        return in;
    }

    void store(StereoAllpassChain& chain) const
    {
        _mm_store_pd(chain.x[0], input);
        for (int32_t s = 0; s < N; ++s)
        {
            _mm_store_pd(chain.y[s], out[s]);
            if (s + 1 < N)
                _mm_store_pd(chain.x[s + 1], out[s]);
        }
    }
};

} // namespace solk
