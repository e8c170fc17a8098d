/*
 * Runs the cubic clipper one sample at a time or over a span in blocks of four. Both update
 * previous, so the antiderivative difference carries across calls.
 */
#include "engine/ColourClipper.h"

#include <algorithm>
#include <cmath>

namespace solk
{

float CubicClipper::process(float x)
{
    const float c = ceiling;
    const float p = previous;
    float residue;
    // With c = 1 and x = p = 0.5 this gives -0.0417, the same as C(0.5) - 0.5.
    if (std::fabs(x) <= c && std::fabs(p) <= c)
        residue = -(x + p) * (x * x + p * p) / (12.0f * c * c);
    else if (std::fabs(x) >= c)
        residue = std::copysign(2.0f * c / 3.0f, x) - x;
    else
        residue = -(x * x * x) / (3.0f * c * c);
    previous = x;
    return residue;
}

void CubicClipper::processSpan(const float* x, float* residue, int32_t count)
{
    for (int32_t start = 0; start < count; start += 4)
    {
        // The last block may be partial: a count of 10 runs blocks of 4, 4 and 2.
        const int32_t n = std::min<int32_t>(count - start, 4);
        lanes::storeFirst(processFour(lanes::loadFour(x + start, n), n), residue + start, n);
    }
}

} // namespace solk
