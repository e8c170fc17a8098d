#pragma once

#include <cmath>

namespace solk
{

// Largest input magnitude the engine accepts; anything larger (and every NaN or infinity) becomes silence.
constexpr float kMaxInputMagnitude = 1.0e6f;

// Written so that NaN fails the comparison and maps to 0.
inline float sanitiseSample(float x)
{
    return std::fabs(x) <= kMaxInputMagnitude ? x : 0.0f;
}

} // namespace solk
