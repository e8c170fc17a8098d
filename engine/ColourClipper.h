#pragma once

namespace solk
{

// Cubic soft clipper C(x) = x - x^3 / (3 c^2) inside the ceiling c, +-2c/3 beyond, with antiderivative
// anti-aliasing. Returns the residue C - x so the caller can scale the distortion by a depth.
struct CubicClipper
{
    float ceiling = 1.0f;
    float previous = 0.0f;

    float process(float x);
};

} // namespace solk
