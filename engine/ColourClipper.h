#pragma once

#include <cstdint>

namespace solk
{

// Cubic soft clipper C(x) = x - x^3 / (3 c^2) inside the ceiling c, +-2c/3 beyond, with antiderivative
// anti-aliasing. Returns the residue C - x so the caller can scale the distortion by a depth.
struct CubicClipper
{
    float ceiling = 1.0f;
    float previous = 0.0f;

    float process(float x);
    // count consecutive samples, four at a time in SIMD lanes; the same residues as count calls of process.
    void processSpan(const float* x, float* residue, int32_t count);
};

} // namespace solk
