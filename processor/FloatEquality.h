#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace marqen
{

// Equal within the smallest normal float, or within one epsilon of the larger magnitude; values that are
// not finite only equal themselves. (The framework's own approximatelyEqual of this version scales by the
// larger signed value, so it fails for negative values.)
inline bool approximatelyEqualFloat(float a, float b)
{
    if (!std::isfinite(a) || !std::isfinite(b))
        return a == b;
    const float difference = std::abs(a - b);
    return difference <= std::numeric_limits<float>::min() ||
           difference <= std::numeric_limits<float>::epsilon() * std::max(std::abs(a), std::abs(b));
}

} // namespace marqen
