#pragma once

#include <cstdint>
#include <vector>

namespace solk
{

// The histories are rings written twice, so a window of the newest samples is always contiguous. A ring holds
// kFirWideBatch more samples than the kernel needs: one window then serves that many consecutive outputs,
// computed together in SIMD lanes, each lane summing its products in the same order as a lone output would.
// Each output's sum is a chain of dependent additions, so several batches of kFirBatch outputs run side by
// side to keep the adder busy: kFirWideBatch in four-lane registers, kFirWidestBatch in eight-lane ones
// where the processor has them.
constexpr int32_t kFirBatch = 4;
constexpr int32_t kFirWideBatch = 16;
constexpr int32_t kFirWidestBatch = 64;

// Dot products of the coefficients with Batch consecutive windows, written oldest first.
using FirBatchKernel = void (*)(const float* coefficients, const float* window, int32_t length, float* out);

// One linear-phase 2x interpolation stage built from a half-band kernel: the even outputs are the input
// delayed by `centreDelay`, the odd outputs the dot product of the odd kernel taps with the newest
// `halfLength` inputs.
struct FirInterpolator
{
    std::vector<float> coefficients;
    std::vector<float> history;
    int32_t halfLength = 0;
    int32_t position = 0;
    int32_t centreDelay = 0;
    int32_t ringLength = 0; // halfLength + kFirWidestBatch

    // Not real-time safe. The kernel has N taps with (N - 1) divisible by 4.
    void setup(const std::vector<double>& kernel);
    void reset();
    // Writes 2 n samples.
    void process(const float* input, float* output, int32_t n);

  private:
    template <int32_t Batch>
    int32_t processBatches(const float* input, float* output, int32_t i, int32_t n, FirBatchKernel kernel);
};

// The matching 2x decimation stage: only the surviving output samples are computed.
struct FirDecimator
{
    std::vector<float> coefficients;
    std::vector<float> evenHistory;
    std::vector<float> oddHistory;
    int32_t halfLength = 0;
    int32_t evenPosition = 0;
    int32_t oddPosition = 0;
    int32_t centreDelay = 0;
    int32_t ringLength = 0;

    void setup(const std::vector<double>& kernel);
    void reset();
    // Reads 2 n samples, writes n.
    void process(const float* input, float* output, int32_t n);

  private:
    template <int32_t Batch>
    int32_t processBatches(const float* input, float* output, int32_t i, int32_t n, FirBatchKernel kernel);
};

} // namespace solk
