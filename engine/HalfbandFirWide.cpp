#include "engine/HalfbandFirWide.h"

#include <immintrin.h>

// Compiled for AVX2 (never FMA); only called once the processor is known to have it.
#pragma GCC push_options
#include "engine/WideTarget.h"

namespace solk::SOLK_WIDE
{

namespace
{

// The eight lanes in reverse order.
__m256 reversed(__m256 v)
{
    const __m256 withinHalves = _mm256_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3));
    return _mm256_permute2f128_ps(withinHalves, withinHalves, 1);
}

} // namespace

void dotBatch(const float* coefficients, const float* window, int32_t length, float* out)
{
    constexpr int32_t kVectors = kFirWidestBatch / 8;
    __m256 acc[kVectors];
    for (int32_t v = 0; v < kVectors; ++v)
        acc[v] = _mm256_setzero_ps();
    for (int32_t k = 0; k < length; ++k)
    {
        const __m256 c = _mm256_broadcast_ss(coefficients + k);
        for (int32_t v = 0; v < kVectors; ++v)
            acc[v] = _mm256_add_ps(acc[v], _mm256_mul_ps(c, _mm256_loadu_ps(window + k + 8 * v)));
    }
    for (int32_t v = 0; v < kVectors; ++v)
        _mm256_storeu_ps(out + kFirWidestBatch - 8 - 8 * v, reversed(acc[v]));
}

const FirBatchKernels firBatchKernels{&dotBatch};

} // namespace solk::SOLK_WIDE

#pragma GCC pop_options
