/*
 * Turns a corner frequency into the blocker's pole; for example, 10 Hz at 48000 Hz gives coef
 * 0.99869.
 */
#include "engine/ColourDcBlocker.h"

#include "engine/StateFlush.h"

#include <cmath>

namespace solk
{

void DcBlocker::setCorner(double cornerHz, double rate)
{
    coef = static_cast<float>(1.0 - 2.0 * 3.14159265358979323846 * cornerHz / rate);
}

} // namespace solk
