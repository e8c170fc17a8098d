#pragma once

#include "engine/StateFlush.h"

#include <emmintrin.h>

#include <cstdint>

namespace solk
{

// Chains of first-order allpass sections (k + z^-1) / (1 + k z^-1) in double precision, the building blocks
// of the 2x half-band resamplers. Section outputs are flushed to zero below kFilterStateFlushLevel, so a
// chain that decays in silence never leaves denormal states behind.

constexpr int32_t kMaxAllpassSections = 8;

inline double allpassSection(double k, double in, double& previousInput, double& previousOutput)
{
    const double out = flushToZero(k * (in - previousOutput) + previousInput, kFilterStateFlushLevel);
    previousInput = in;
    previousOutput = out;
    return out;
}

struct MonoAllpassChain
{
    double coef[kMaxAllpassSections] = {};
    double x[kMaxAllpassSections] = {};
    double y[kMaxAllpassSections] = {};
    int32_t count = 0;

    // Keeps the first (at most eight) coefficients and clears the states.
    void setup(const double* coefficients, int32_t n);
    void clear();

    double process(double in)
    {
        for (int32_t s = 0; s < count; ++s)
            in = allpassSection(coef[s], in, x[s], y[s]);
        return in;
    }
};

// Two channels through the same sections in one pass; each channel gives exactly the mono chain's result.
struct StereoAllpassChain
{
    double coef[kMaxAllpassSections] = {};
    alignas(16) double x[kMaxAllpassSections][2] = {};
    alignas(16) double y[kMaxAllpassSections][2] = {};
    int32_t count = 0;

    void setup(const double* coefficients, int32_t n);
    void clear();

    // Runs both channels in place.
    void process(double& channel0, double& channel1)
    {
        const __m128d threshold = _mm_set1_pd(kFilterStateFlushLevel);
        const __m128d signBit = _mm_set1_pd(-0.0);
        __m128d in = _mm_set_pd(channel1, channel0);
        for (int32_t s = 0; s < count; ++s)
        {
            const __m128d previousInput = _mm_load_pd(x[s]);
            const __m128d previousOutput = _mm_load_pd(y[s]);
            __m128d out =
                _mm_add_pd(_mm_mul_pd(_mm_set1_pd(coef[s]), _mm_sub_pd(in, previousOutput)), previousInput);
            const __m128d tiny = _mm_cmplt_pd(_mm_andnot_pd(signBit, out), threshold);
            out = _mm_andnot_pd(tiny, out);
            _mm_store_pd(x[s], in);
            _mm_store_pd(y[s], out);
            in = out;
        }
        _mm_storel_pd(&channel0, in);
        _mm_storeh_pd(&channel1, in);
    }
};

// Polyphase half-band combiner: chainB works one call behind on the second input.
struct AllpassPair
{
    MonoAllpassChain chainA;
    MonoAllpassChain chainB;
    double held = 0.0;

    // Clears both chains' states and the held sample; coefficients stay.
    void clear();

    float process(float a, float b)
    {
        const double fromB = chainB.process(held);
        const double fromA = chainA.process(static_cast<double>(a));
        held = static_cast<double>(b);
        return static_cast<float>(0.5 * (fromA + fromB));
    }
};

} // namespace solk
