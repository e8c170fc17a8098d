#include "engine/ColourClipper.h"

#include <cmath>

namespace solk
{

float CubicClipper::process(float x)
{
    const float c = ceiling;
    const float p = previous;
    float residue;
    if (std::fabs(x) <= c && std::fabs(p) <= c)
        residue = -(x + p) * (x * x + p * p) / (12.0f * c * c);
    else if (std::fabs(x) >= c)
        residue = std::copysign(2.0f * c / 3.0f, x) - x;
    else
        residue = -(x * x * x) / (3.0f * c * c);
    previous = x;
    return residue;
}

} // namespace solk
