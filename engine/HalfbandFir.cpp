/*
 * Runs a half-band FIR as a 2x interpolator and as a 2x decimator. Only the odd-offset taps are
 * multiplied; the centre tap is taken from a delayed sample. Each history ring stores every sample
 * twice, ringLength apart, so a window read from any position is contiguous with the newest sample
 * first. process uses the wide batch kernel when wideFirBatchKernels returns one, then SSE
 * batches, then single samples. setup must run before reset or process.
 */
#include "engine/HalfbandFir.h"

#include "engine/HalfbandFirWide.h"
#include "engine/VectorPath.h"

#include <emmintrin.h>

#include <algorithm>

namespace solk
{

namespace
{
// This keeps kernel[1], kernel[3] and so on. Because the centre index is even, these are exactly
// the odd-offset taps: 68 of a 137-tap kernel.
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
    // The ring fills downward, so the newest sample sits at the lowest index and window[m] is m
    // samples old. For example, ringLength 5 at position 0 writes indices 4 and 9.
    const int32_t next = position == 0 ? ringLength - 1 : position - 1;
    ring[static_cast<size_t>(next)] = x;
    ring[static_cast<size_t>(next + ringLength)] = x;
    return next;
}

// pushSample for count samples input[0], input[stride], ... in turn, written in runs that do not wrap.
int32_t pushSamples(std::vector<float>& ring, int32_t position, int32_t ringLength, const float* input,
                    int32_t stride, int32_t count)
{
    for (int32_t j = 0; j < count;)
    {
        if (position == 0)
            position = ringLength;
        // A run never passes index 0. With ringLength 100, position 3 and count 8, it writes
        // indices 2 to 0, wraps, then writes 99 to 95, leaving position 95.
        const int32_t run = std::min(count - j, position);
        float* newest = ring.data() + position - 1;
        for (int32_t k = 0; k < run; ++k, ++j)
        {
            newest[-k] = input[j * stride];
            newest[ringLength - k] = input[j * stride];
        }
        position -= run;
    }
    return position;
}

float dot(const float* coefficients, const float* window, int32_t length)
{
    float acc = 0.0f;
    for (int32_t k = 0; k < length; ++k)
        acc += coefficients[k] * window[k];
    return acc;
}

void storeOldestFirst(__m128 newestFirst, float* out)
{
    _mm_storeu_ps(out, _mm_shuffle_ps(newestFirst, newestFirst, _MM_SHUFFLE(0, 1, 2, 3)));
}

// Batch dot products over window + j, written oldest first: out[t] is the one over window + Batch - 1 - t.
// Each lane of each accumulator sums its products in tap order, as dot does.
template <int32_t Batch>
void dotBatch(const float* coefficients, const float* window, int32_t length, float* out)
{
    constexpr int32_t kVectors = Batch / 4;
    __m128 acc[kVectors];
    for (int32_t v = 0; v < kVectors; ++v)
        acc[v] = _mm_setzero_ps();
    for (int32_t k = 0; k < length; ++k)
    {
        const __m128 c = _mm_load1_ps(coefficients + k);
        for (int32_t v = 0; v < kVectors; ++v)
            acc[v] = _mm_add_ps(acc[v], _mm_mul_ps(c, _mm_loadu_ps(window + k + 4 * v)));
    }
    // Lane l of acc[v] covers window + 4v + l, so each vector is reversed as it is stored.
    for (int32_t v = 0; v < kVectors; ++v)
        storeOldestFirst(acc[v], out + Batch - 4 - 4 * v);
}
} // namespace

void FirInterpolator::setup(const std::vector<double>& kernel)
{
    // A gain of 2 makes the odd taps sum to 1, after zero-stuffing halves the level. The centre
    // tap, 0.5 times 2, is then the plain delayed sample written to the even outputs.
    coefficients = oddTaps(kernel, 2.0);
    halfLength = static_cast<int32_t>(coefficients.size());
    // The centre tap's delay in input samples, for example 34 for 137 taps.
    centreDelay = static_cast<int32_t>((kernel.size() - 1) / 4);
    // This leaves room for the widest batch's new samples plus a full window. Every window in a
    // batch then ends before 2 * ringLength.
    ringLength = halfLength + kFirWidestBatch;
    history.assign(2 * static_cast<size_t>(ringLength), 0.0f);
    position = 0;
}

void FirInterpolator::reset()
{
    std::fill(history.begin(), history.end(), 0.0f);
    position = 0;
}

// Batch inputs at a time from input[i] on; returns the index after the last input taken.
template <int32_t Batch>
int32_t FirInterpolator::processBatches(const float* input, float* output, int32_t i, int32_t n,
                                        FirBatchKernel kernel)
{
    for (; i + Batch <= n; i += Batch)
    {
        position = pushSamples(history, position, ringLength, input + i, 1, Batch);
        const float* window = history.data() + position; // window[m] is input[i + Batch - 1 - m]
        float odd[Batch];
        kernel(coefficients.data(), window, halfLength, odd);
        for (int32_t j = 0; j < Batch; ++j)
        {
            // Outputs 2(i + j) and 2(i + j) + 1 belong to input i + j. That input's window starts
            // Batch - 1 - j into this one, the same offset dotBatch used for odd[j].
            output[2 * (i + j)] = window[Batch - 1 - j + centreDelay];
            output[2 * (i + j) + 1] = odd[j];
        }
    }
    return i;
}

void FirInterpolator::process(const float* input, float* output, int32_t n)
{
    int32_t i = 0;
    // Each stage resumes at the first input the previous stage left.
    if (const FirBatchKernels* wide = wideFirBatchKernels())
        i = processBatches<kFirWidestBatch>(input, output, i, n, wide->dotBatch);
    i = processBatches<kFirWideBatch>(input, output, i, n, dotBatch<kFirWideBatch>);
    i = processBatches<kFirBatch>(input, output, i, n, dotBatch<kFirBatch>);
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
    ringLength = halfLength + kFirWidestBatch;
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

template <int32_t Batch>
int32_t FirDecimator::processBatches(const float* input, float* output, int32_t i, int32_t n,
                                     FirBatchKernel kernel)
{
    for (; i + Batch <= n; i += Batch)
    {
        // Even inputs, taken at stride 2, feed the centre tap; odd inputs feed the dot products.
        evenPosition = pushSamples(evenHistory, evenPosition, ringLength, input + 2 * i, 2, Batch);
        // Each output uses the odd samples before its own pair: the batch needs all but the last one.
        oddPosition = pushSamples(oddHistory, oddPosition, ringLength, input + 2 * i + 1, 2, Batch - 1);
        float acc[Batch];
        kernel(coefficients.data(), oddHistory.data() + oddPosition, halfLength, acc);
        // The last odd sample is pushed after the kernel, so the next batch sees it as its newest.
        oddPosition = pushSample(oddHistory, oddPosition, ringLength, input[2 * (i + Batch - 1) + 1]);
        const float* evenWindow = evenHistory.data() + evenPosition;
        for (int32_t j = 0; j < Batch; ++j)
            output[i + j] = 0.5f * evenWindow[Batch - 1 - j + centreDelay] + acc[j];
    }
    return i;
}

void FirDecimator::process(const float* input, float* output, int32_t n)
{
    int32_t i = 0;
    if (const FirBatchKernels* wide = wideFirBatchKernels())
        i = processBatches<kFirWidestBatch>(input, output, i, n, wide->dotBatch);
    i = processBatches<kFirWideBatch>(input, output, i, n, dotBatch<kFirWideBatch>);
    i = processBatches<kFirBatch>(input, output, i, n, dotBatch<kFirBatch>);
    for (; i < n; ++i)
    {
        evenPosition = pushSample(evenHistory, evenPosition, ringLength, input[2 * i]);
        // As in the batch path, the odd history is read before this pair's odd sample is pushed.
        const float acc = dot(coefficients.data(), oddHistory.data() + oddPosition, halfLength);
        const float centre = 0.5f * evenHistory[static_cast<size_t>(evenPosition + centreDelay)];
        oddPosition = pushSample(oddHistory, oddPosition, ringLength, input[2 * i + 1]);
        output[i] = centre + acc;
    }
}

} // namespace solk
