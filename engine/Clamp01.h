/*
 * Limits a float to 0..1: 1.4 gives 1, -0.2 gives 0.
 */
#pragma once

#include <algorithm>

namespace solk
{

inline float clamp01(float x)
{
    return std::min(std::max(x, 0.0f), 1.0f);
}

} // namespace solk
