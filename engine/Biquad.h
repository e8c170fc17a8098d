#pragma once

#include "engine/StateFlush.h"

namespace solk
{

// Transposed direct form II in double precision, normalised so that a0 = 1. Constructed as a pass-through.
struct Biquad
{
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
    double z1 = 0.0;
    double z2 = 0.0;

    float process(float x)
    {
        const double in = x;
        const double y = b0 * in + z1;
        z1 = flushToZero(b1 * in - a1 * y + z2, kFilterStateFlushLevel);
        z2 = flushToZero(b2 * in - a2 * y, kFilterStateFlushLevel);
        return static_cast<float>(y);
    }

    void clearState()
    {
        z1 = 0.0;
        z2 = 0.0;
    }
};

} // namespace solk
