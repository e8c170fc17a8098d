#pragma once

#include "engine/Allpass.h"
#include "engine/SkewedAllpassSteps.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>

namespace solk
{

// A StereoAllpassChain of N sections held in locals over a run of samples, so its states can live in
// registers. Each section step is the chain's own, operation for operation; SkewedAllpassSteps.h runs them.
template <int32_t N> struct StereoAllpassRegisters
{
    static constexpr int32_t kSections = N;
    __m128d coef[N];
    __m128d previousInput[N];
    __m128d previousOutput[N];

    explicit StereoAllpassRegisters(const StereoAllpassChain& chain)
    {
        for (int32_t s = 0; s < N; ++s)
        {
            coef[s] = _mm_set1_pd(chain.coef[s]);
            previousInput[s] = _mm_load_pd(chain.x[s]);
            previousOutput[s] = _mm_load_pd(chain.y[s]);
        }
    }

    __m128d section(int32_t s, __m128d in)
    {
        const __m128d y =
            _mm_add_pd(_mm_mul_pd(coef[s], _mm_sub_pd(in, previousOutput[s])), previousInput[s]);
        const __m128d tiny =
            _mm_cmplt_pd(_mm_andnot_pd(_mm_set1_pd(-0.0), y), _mm_set1_pd(kFilterStateFlushLevel));
        previousInput[s] = in;
        previousOutput[s] = _mm_andnot_pd(tiny, y);
        return previousOutput[s];
    }

    __m128d output(int32_t s) const { return previousOutput[s]; }

    __m128d process(__m128d in)
    {
        for (int32_t s = 0; s < N; ++s)
            in = section(s, in);
        return in;
    }

    void store(StereoAllpassChain& chain) const
    {
        for (int32_t s = 0; s < N; ++s)
        {
            _mm_store_pd(chain.x[s], previousInput[s]);
            _mm_store_pd(chain.y[s], previousOutput[s]);
        }
    }
};

// Two independent chains over the same count samples in one loop, so that the recursions of both overlap.
// write(m, a, b) takes both chains' outputs for sample m; each chain's outputs are those of its own run.
template <int32_t N, typename ReadA, typename ReadB, typename Write>
void runSideBySide(int32_t count, StereoAllpassRegisters<N>& first, ReadA&& readFirst,
                   StereoAllpassRegisters<N>& second, ReadB&& readSecond, Write&& write)
{
    __m128d fromFirst = _mm_setzero_pd();
    auto keepFirst = [&](int32_t, __m128d y) { fromFirst = y; };
    auto writeBoth = [&](int32_t m, __m128d y) { write(m, fromFirst, y); };
    int32_t n = 0;
    for (; n < std::min(N - 1, count + N - 1); ++n)
    {
        partialAllpassStep(first, n, count, readFirst, keepFirst);
        partialAllpassStep(second, n, count, readSecond, writeBoth);
    }
    for (; n < count; ++n)
    {
        fullAllpassStep(first, readFirst(n));
        fullAllpassStep(second, readSecond(n));
        write(n - (N - 1), first.previousOutput[N - 1], second.previousOutput[N - 1]);
    }
    for (; n < count + N - 1; ++n)
    {
        partialAllpassStep(first, n, count, readFirst, keepFirst);
        partialAllpassStep(second, n, count, readSecond, writeBoth);
    }
}

} // namespace solk
