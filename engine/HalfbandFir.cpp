#include "engine/HalfbandFir.h"

#include <algorithm>

namespace solk
{

namespace
{
std::vector<float> oddTaps(const std::vector<double>& kernel, double gain)
{
    const size_t halfLength = (kernel.size() - 1) / 2;
    std::vector<float> taps(halfLength);
    for (size_t k = 0; k < halfLength; ++k)
        taps[k] = static_cast<float>(gain * kernel[2 * k + 1]);
    return taps;
}

int32_t stepDown(int32_t position, int32_t length)
{
    return position == 0 ? length - 1 : position - 1;
}

// Writes x at the new position and its mirror, returning the new position.
int32_t pushSample(std::vector<float>& history, int32_t position, int32_t length, float x)
{
    const int32_t next = stepDown(position, length);
    history[static_cast<size_t>(next)] = x;
    history[static_cast<size_t>(next + length)] = x;
    return next;
}

float dot(const float* coefficients, const float* window, int32_t length)
{
    float acc = 0.0f;
    for (int32_t k = 0; k < length; ++k)
        acc += coefficients[k] * window[k];
    return acc;
}
} // namespace

void FirInterpolator::setup(const std::vector<double>& kernel)
{
    coefficients = oddTaps(kernel, 2.0);
    halfLength = static_cast<int32_t>(coefficients.size());
    centreDelay = static_cast<int32_t>((kernel.size() - 1) / 4);
    history.assign(2 * coefficients.size(), 0.0f);
    position = 0;
}

void FirInterpolator::reset()
{
    std::fill(history.begin(), history.end(), 0.0f);
    position = 0;
}

void FirInterpolator::process(const float* input, float* output, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
    {
        position = pushSample(history, position, halfLength, input[i]);
        const float* window = history.data() + position;
        output[2 * i] = window[centreDelay];
        output[2 * i + 1] = dot(coefficients.data(), window, halfLength);
    }
}

void FirDecimator::setup(const std::vector<double>& kernel)
{
    coefficients = oddTaps(kernel, 1.0);
    halfLength = static_cast<int32_t>(coefficients.size());
    centreDelay = static_cast<int32_t>((kernel.size() - 1) / 4);
    evenHistory.assign(2 * coefficients.size(), 0.0f);
    oddHistory.assign(2 * coefficients.size(), 0.0f);
    evenPosition = 0;
    oddPosition = 0;
}

void FirDecimator::reset()
{
    std::fill(evenHistory.begin(), evenHistory.end(), 0.0f);
    std::fill(oddHistory.begin(), oddHistory.end(), 0.0f);
    evenPosition = 0;
    oddPosition = 0;
}

void FirDecimator::process(const float* input, float* output, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
    {
        evenPosition = pushSample(evenHistory, evenPosition, halfLength, input[2 * i]);
        // The odd phase is one step behind: this output uses the odd samples before this pair.
        const float acc = dot(coefficients.data(), oddHistory.data() + oddPosition, halfLength);
        const float centre = 0.5f * evenHistory[static_cast<size_t>(evenPosition + centreDelay)];
        oddPosition = pushSample(oddHistory, oddPosition, halfLength, input[2 * i + 1]);
        output[i] = centre + acc;
    }
}

} // namespace solk
