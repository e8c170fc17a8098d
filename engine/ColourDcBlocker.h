#pragma once

#include "engine/StateFlush.h"

namespace solk
{

// First-order DC blocker y = coef * y1 + (x - x1); outputs below 1e-20 are flushed to keep silence
// denormal-free.
struct DcBlocker
{
    float coef = 1.0f;
    float previousInput = 0.0f;
    float previousOutput = 0.0f;

    // coef = 1 - 2 pi f / rate.
    void setCorner(double cornerHz, double rate);
    void clear()
    {
        previousInput = 0.0f;
        previousOutput = 0.0f;
    }
    float step(float d)
    {
        const float y = flushToZero(coef * previousOutput + (d - previousInput), kDcBlockerFlushLevel);
        previousInput = d;
        previousOutput = y;
        return y;
    }
};

} // namespace solk
