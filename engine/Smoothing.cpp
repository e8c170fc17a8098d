#include "engine/Smoothing.h"

namespace solk
{

float onePoleCoefficient(float ms, double rate)
{
    // The floor only matters for non-positive (or NaN) times, which become an instant one-pole.
    const double floored = ms >= 0.001f ? static_cast<double>(ms) : 0.001;
    return static_cast<float>(1.0 - std::exp(-1000.0 / (floored * rate)));
}

} // namespace solk
