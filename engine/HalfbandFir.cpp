#include "engine/HalfbandFir.h"

#include <emmintrin.h>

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

// Writes x at the next (lower) ring position and its mirror, returning the new position of the newest sample.
int32_t pushSample(std::vector<float>& ring, int32_t position, int32_t ringLength, float x)
{
    const int32_t next = position == 0 ? ringLength - 1 : position - 1;
    ring[static_cast<size_t>(next)] = x;
    ring[static_cast<size_t>(next + ringLength)] = x;
    return next;
}

float dot(const float* coefficients, const float* window, int32_t length)
{
    float acc = 0.0f;
    for (int32_t k = 0; k < length; ++k)
        acc += coefficients[k] * window[k];
    return acc;
}

// Lane j holds the dot product over window + j: the lanes are the batch's outputs from newest to oldest.
__m128 dotBatch(const float* coefficients, const float* window, int32_t length)
{
    __m128 acc = _mm_setzero_ps();
    for (int32_t k = 0; k < length; ++k)
        acc = _mm_add_ps(acc, _mm_mul_ps(_mm_load1_ps(coefficients + k), _mm_loadu_ps(window + k)));
    return acc;
}

void storeOldestFirst(__m128 newestFirst, float* out)
{
    _mm_storeu_ps(out, _mm_shuffle_ps(newestFirst, newestFirst, _MM_SHUFFLE(0, 1, 2, 3)));
}

// kFirWideBatch dot products over window + j, written oldest first: out[t] is the one over window + 15 - t.
void dotWideBatch(const float* coefficients, const float* window, int32_t length, float (&out)[kFirWideBatch])
{
    __m128 acc0 = _mm_setzero_ps(), acc1 = _mm_setzero_ps(), acc2 = _mm_setzero_ps(), acc3 = _mm_setzero_ps();
    for (int32_t k = 0; k < length; ++k)
    {
        const __m128 c = _mm_load1_ps(coefficients + k);
        acc0 = _mm_add_ps(acc0, _mm_mul_ps(c, _mm_loadu_ps(window + k)));
        acc1 = _mm_add_ps(acc1, _mm_mul_ps(c, _mm_loadu_ps(window + k + 4)));
        acc2 = _mm_add_ps(acc2, _mm_mul_ps(c, _mm_loadu_ps(window + k + 8)));
        acc3 = _mm_add_ps(acc3, _mm_mul_ps(c, _mm_loadu_ps(window + k + 12)));
    }
    storeOldestFirst(acc3, out);
    storeOldestFirst(acc2, out + 4);
    storeOldestFirst(acc1, out + 8);
    storeOldestFirst(acc0, out + 12);
}
} // namespace

void FirInterpolator::setup(const std::vector<double>& kernel)
{
    coefficients = oddTaps(kernel, 2.0);
    halfLength = static_cast<int32_t>(coefficients.size());
    centreDelay = static_cast<int32_t>((kernel.size() - 1) / 4);
    ringLength = halfLength + kFirWideBatch;
    history.assign(2 * static_cast<size_t>(ringLength), 0.0f);
    position = 0;
}

void FirInterpolator::reset()
{
    std::fill(history.begin(), history.end(), 0.0f);
    position = 0;
}

void FirInterpolator::process(const float* input, float* output, int32_t n)
{
    int32_t i = 0;
    for (; i + kFirWideBatch <= n; i += kFirWideBatch)
    {
        for (int32_t j = 0; j < kFirWideBatch; ++j)
            position = pushSample(history, position, ringLength, input[i + j]);
        const float* window = history.data() + position; // window[m] is input[i + 15 - m]
        float odd[kFirWideBatch];
        dotWideBatch(coefficients.data(), window, halfLength, odd);
        for (int32_t j = 0; j < kFirWideBatch; ++j)
        {
            output[2 * (i + j)] = window[kFirWideBatch - 1 - j + centreDelay];
            output[2 * (i + j) + 1] = odd[j];
        }
    }
    for (; i + kFirBatch <= n; i += kFirBatch)
    {
        for (int32_t j = 0; j < kFirBatch; ++j)
            position = pushSample(history, position, ringLength, input[i + j]);
        const float* window = history.data() + position; // window[m] is input[i + 3 - m]
        float odd[kFirBatch];
        storeOldestFirst(dotBatch(coefficients.data(), window, halfLength), odd);
        for (int32_t j = 0; j < kFirBatch; ++j)
        {
            output[2 * (i + j)] = window[kFirBatch - 1 - j + centreDelay];
            output[2 * (i + j) + 1] = odd[j];
        }
    }
    for (; i < n; ++i)
    {
        position = pushSample(history, position, ringLength, input[i]);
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
    ringLength = halfLength + kFirWideBatch;
    evenHistory.assign(2 * static_cast<size_t>(ringLength), 0.0f);
    oddHistory.assign(2 * static_cast<size_t>(ringLength), 0.0f);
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
    int32_t i = 0;
    for (; i + kFirWideBatch <= n; i += kFirWideBatch)
    {
        for (int32_t j = 0; j < kFirWideBatch; ++j)
            evenPosition = pushSample(evenHistory, evenPosition, ringLength, input[2 * (i + j)]);
        for (int32_t j = 0; j < kFirWideBatch - 1; ++j)
            oddPosition = pushSample(oddHistory, oddPosition, ringLength, input[2 * (i + j) + 1]);
        float acc[kFirWideBatch];
        dotWideBatch(coefficients.data(), oddHistory.data() + oddPosition, halfLength, acc);
        oddPosition = pushSample(oddHistory, oddPosition, ringLength, input[2 * (i + kFirWideBatch - 1) + 1]);
        const float* evenWindow = evenHistory.data() + evenPosition;
        for (int32_t j = 0; j < kFirWideBatch; ++j)
            output[i + j] = 0.5f * evenWindow[kFirWideBatch - 1 - j + centreDelay] + acc[j];
    }
    for (; i + kFirBatch <= n; i += kFirBatch)
    {
        for (int32_t j = 0; j < kFirBatch; ++j)
            evenPosition = pushSample(evenHistory, evenPosition, ringLength, input[2 * (i + j)]);
        // Each output uses the odd samples before its own pair: the batch needs all but the last one.
        for (int32_t j = 0; j < kFirBatch - 1; ++j)
            oddPosition = pushSample(oddHistory, oddPosition, ringLength, input[2 * (i + j) + 1]);
        float acc[kFirBatch];
        storeOldestFirst(dotBatch(coefficients.data(), oddHistory.data() + oddPosition, halfLength), acc);
        oddPosition = pushSample(oddHistory, oddPosition, ringLength, input[2 * (i + kFirBatch - 1) + 1]);
        const float* evenWindow = evenHistory.data() + evenPosition;
        for (int32_t j = 0; j < kFirBatch; ++j)
            output[i + j] = 0.5f * evenWindow[kFirBatch - 1 - j + centreDelay] + acc[j];
    }
    for (; i < n; ++i)
    {
        evenPosition = pushSample(evenHistory, evenPosition, ringLength, input[2 * i]);
        const float acc = dot(coefficients.data(), oddHistory.data() + oddPosition, halfLength);
        const float centre = 0.5f * evenHistory[static_cast<size_t>(evenPosition + centreDelay)];
        oddPosition = pushSample(oddHistory, oddPosition, ringLength, input[2 * i + 1]);
        output[i] = centre + acc;
    }
}

} // namespace solk
