#pragma once

#include <algorithm>
#include <cstdint>

namespace solk
{

// The skewed schedule of a chain of allpass sections held in registers: in step n section s works on sample
// n - s, its input being the output the section before it gave in the previous step, so the sections'
// recursions run side by side instead of one after another. Every section still sees its samples in order,
// so the outputs are those of running each sample through the whole chain.
//
// Registers holds kSections sections with section(s, in) and output(s), the last output of section s;
// read(m) gives sample m's input, write(m, y) takes its output.

// Step n once every section has a sample: section 0 takes in, each later one its predecessor's output.
template <typename Registers, typename Vector> void fullAllpassStep(Registers& r, Vector in)
{
#pragma GCC unroll 16
    for (int32_t s = Registers::kSections - 1; s > 0; --s)
        r.section(s, r.output(s - 1));
    r.section(0, in);
}

// Step n while the chain fills or drains: only the sections whose sample lies inside the run work.
template <typename Registers, typename Read, typename Write>
[[gnu::always_inline]] inline void partialAllpassStep(Registers& r, int32_t n, int32_t count, Read& read,
                                                      Write& write)
{
    constexpr int32_t kLast = Registers::kSections - 1;
    for (int32_t s = kLast; s >= 0; --s)
    {
        const int32_t m = n - s;
        if (m >= 0 && m < count)
            r.section(s, s == 0 ? read(m) : r.output(s - 1));
    }
    if (n >= kLast)
        write(n - kLast, r.output(kLast));
}

// The whole chain over count samples.
template <typename Registers, typename Read, typename Write>
void runSkewedAllpass(Registers& r, int32_t count, Read&& read, Write&& write)
{
    constexpr int32_t kLast = Registers::kSections - 1;
    int32_t n = 0;
    for (; n < std::min(kLast, count + kLast); ++n)
        partialAllpassStep(r, n, count, read, write);
    for (; n < count; ++n)
    {
        fullAllpassStep(r, read(n));
        write(n - kLast, r.output(kLast));
    }
    for (; n < count + kLast; ++n)
        partialAllpassStep(r, n, count, read, write);
}

} // namespace solk
