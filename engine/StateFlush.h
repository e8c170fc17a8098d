#pragma once

#include <cmath>

namespace solk
{

// Recursive states that decay towards silence are set to exactly 0 below these magnitudes, so they never
// turn denormal (denormal arithmetic is very slow and the host may not enable flush-to-zero).
constexpr float kDetectorFlushLevel = 1e-9f;
constexpr float kDcBlockerFlushLevel = 1e-20f;
constexpr double kFilterStateFlushLevel = 1e-30;

template <typename T> inline T flushToZero(T value, T threshold)
{
    return std::fabs(value) < threshold ? T(0) : value;
}

} // namespace solk
