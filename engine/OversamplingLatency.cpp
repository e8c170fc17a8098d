/*
 * Reports how many host samples each engine oversampling factor delays the signal: none at 1x, a
 * fixed count at 4x, and at 2x the centre of gravity of an impulse sent through the IIR upsampler
 * and the matching decimator, measured once and cached.
 */
#include "engine/OversamplingLatency.h"

#include "engine/HalfbandDesign.h"
#include "engine/HalfbandIir.h"

#include <cmath>

namespace solk
{

namespace
{
constexpr int32_t kMeasuredLength = 4096;
constexpr int kFourTimesLatency = 74;

int twoTimesLatency()
{
    // The function-local static is initialised once, so the measurement runs only on the first
    // call; warmUpOversampling makes that call.
    static const int latency = measureIirLatency();
    return latency;
}
} // namespace

int usedOversamplingFactor(int requested)
{
    return (requested == 1 || requested == 4) ? requested : 2;
}

int oversamplingLatency(int factor)
{
    switch (usedOversamplingFactor(factor))
    {
    case 1:
        return 0;
    case 4:
        return kFourTimesLatency;
    default:
        return twoTimesLatency();
    }
}

int32_t measureIirLatency()
{
    AllpassInterpolator up;
    AllpassPair down;
    up.load();
    loadHalfbandIir(down);
    double weightedSum = 0.0;
    double sum = 0.0;
    for (int32_t i = 0; i < kMeasuredLength; ++i)
    {
        float even, odd;
        up.process(i == 0 ? 1.0f : 0.0f, even, odd);
        const float y = down.process(even, odd);
        weightedSum += static_cast<double>(i) * y;
        sum += y;
    }
    // Sum of i times y over sum of y; a pure delay of d samples gives exactly d.
    return static_cast<int32_t>(std::lround(weightedSum / sum));
}

void warmUpOversampling()
{
    halfbandIirCoefficients();
    halfbandFirKernels();
    twoTimesLatency();
}

} // namespace solk
