/*
 * Delays one channel of dry signal to line up with the wet path. At factor 2 it runs the same
 * upsample/downsample filter pair; otherwise it uses a circular buffer of kBufferLength samples
 * with the oversampling latency as the delay. prepare allocates the buffer, and configure sets
 * factor and delay and then clears all state.
 */
#include "engine/DryDelay.h"

#include "engine/OversamplingLatency.h"

#include <algorithm>

namespace solk
{

void DryDelay::prepare()
{
    warmUpOversampling();
    up.load();
    loadHalfbandIir(down);
    buffer.assign(kBufferLength, 0.0f);
}

void DryDelay::configure(int32_t newFactor)
{
    factor = newFactor;
    // The cap at kBufferLength − 1 keeps the read position apart from the position just written.
    delay = factor >= 4 ? std::min(oversamplingLatency(factor), kBufferLength - 1) : 0;
    reset();
}

void DryDelay::reset()
{
    up.clear();
    down.clear();
    std::fill(buffer.begin(), buffer.end(), 0.0f);
    writePosition = 0;
}

float DryDelay::process(float x)
{
    if (factor == 2)
    {
        float even, odd;
        up.process(x, even, odd);
        return down.process(even, odd);
    }
    if (delay == 0 || buffer.empty())
        return x;
    buffer[static_cast<size_t>(writePosition)] = x;
    // For example, writePosition 3 with delay 10 reads index 249.
    int32_t readPosition = writePosition - delay;
    if (readPosition < 0)
        readPosition += kBufferLength;
    writePosition = writePosition + 1 == kBufferLength ? 0 : writePosition + 1;
    return buffer[static_cast<size_t>(readPosition)];
}

void DryDelay::processInPlace(float* x, int32_t n)
{
    if (factor != 2 && (delay == 0 || buffer.empty()))
        return;
    if (factor != 2)
    {
        delayInPlace(x, n);
        return;
    }
    for (int32_t i = 0; i < n; ++i)
        x[i] = process(x[i]);
}

// process's plain delay in runs that wrap neither position and read only samples written before the run.
void DryDelay::delayInPlace(float* x, int32_t n)
{
    float delayed[kBufferLength];
    for (int32_t i = 0; i < n;)
    {
        int32_t readPosition = writePosition - delay;
        if (readPosition < 0)
            readPosition += kBufferLength;
        // A run never exceeds delay, so its reads only reach samples stored before the run, and it
        // stops at either wrap. With delay 10, writePosition 250 and 64 samples left, the read
        // position 240 allows 16 and the write position allows 6, so 6 samples move.
        const int32_t run = std::min({n - i, delay, kBufferLength - delay, kBufferLength - writePosition,
                                      kBufferLength - readPosition});
        float* slot = buffer.data();
        std::copy_n(slot + readPosition, run, delayed);
        std::copy_n(x + i, run, slot + writePosition);
        std::copy_n(delayed, run, x + i);
        writePosition = writePosition + run == kBufferLength ? 0 : writePosition + run;
        i += run;
    }
}

} // namespace solk
