#include "engine/ColourDcBlocker.h"

#include <cmath>

namespace solk
{

namespace
{
constexpr float kFlushBelow = 1e-20f;
}

void DcBlocker::setCorner(double cornerHz, double rate)
{
    coef = static_cast<float>(1.0 - 2.0 * 3.14159265358979323846 * cornerHz / rate);
}

float DcBlocker::step(float d)
{
    float y = coef * previousOutput + (d - previousInput);
    if (std::fabs(y) < kFlushBelow)
        y = 0.0f;
    previousInput = d;
    previousOutput = y;
    return y;
}

} // namespace solk
