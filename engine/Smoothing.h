#pragma once

#include <cmath>

namespace solk
{

// The one smoothing rule of the engine: a one-pole step that lands exactly on the target once it is within
// 1e-5 or once the step no longer changes the value. Returns whether the value changed.
inline bool smoothTowards(float& value, float target, float coefficient)
{
    if (value == target)
        return false;
    float next = value + (target - value) * coefficient;
    if (next == value || std::fabs(target - next) < 1e-5f)
        next = target;
    value = next;
    return true;
}

// Per-sample coefficient of a one-pole with time constant `ms` at `rate` Hz: 1 - exp(-1000 / (ms * rate)).
float onePoleCoefficient(float ms, double rate);

} // namespace solk
