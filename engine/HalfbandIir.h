#pragma once

#include "engine/Allpass.h"
#include "engine/HalfbandDesign.h"

#include <cstdint>

namespace solk
{

// Loads the shared half-band allpass coefficients into the two paths of a polyphase filter: even indices into
// the first chain, odd indices into the second. Clears their states.
template <typename Chain> void loadHalfbandIir(Chain& first, Chain& second)
{
    constexpr int32_t kPerChain = kHalfbandIirCoefficientCount / 2;
    const HalfbandIirCoefficients& all = halfbandIirCoefficients();
    double even[kPerChain];
    double odd[kPerChain];
    for (int32_t i = 0; i < kPerChain; ++i)
    {
        even[i] = all[static_cast<size_t>(2 * i)];
        odd[i] = all[static_cast<size_t>(2 * i + 1)];
    }
    first.setup(even, kPerChain);
    second.setup(odd, kPerChain);
}

inline void loadHalfbandIir(AllpassPair& pair)
{
    loadHalfbandIir(pair.chainA, pair.chainB);
    pair.held = 0.0;
}

// 2x IIR upsampler: each input sample feeds both allpass paths, whose outputs are the two output phases.
struct AllpassInterpolator
{
    MonoAllpassChain chainA;
    MonoAllpassChain chainB;

    void load() { loadHalfbandIir(chainA, chainB); }
    void clear()
    {
        chainA.clear();
        chainB.clear();
    }

    void process(float x, float& even, float& odd)
    {
        even = static_cast<float>(chainA.process(x));
        odd = static_cast<float>(chainB.process(x));
    }

    // Writes 2 n samples.
    void process(const float* input, float* output, int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
            process(input[i], output[2 * i], output[2 * i + 1]);
    }
};

} // namespace solk
