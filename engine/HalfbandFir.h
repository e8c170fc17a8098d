#pragma once

#include <cstdint>
#include <vector>

namespace solk
{

// One linear-phase 2x interpolation stage built from a half-band kernel: the even outputs are the input
// delayed by `centreDelay`, the odd outputs the dot product of the odd kernel taps with the newest
// `halfLength` inputs.
struct FirInterpolator
{
    std::vector<float> coefficients;
    std::vector<float> history; // written twice, so the newest `halfLength` samples are contiguous
    int32_t halfLength = 0;
    int32_t position = 0;
    int32_t centreDelay = 0;

    // Not real-time safe. The kernel has N taps with (N - 1) divisible by 4.
    void setup(const std::vector<double>& kernel);
    void reset();
    // Writes 2 n samples.
    void process(const float* input, float* output, int32_t n);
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

    void setup(const std::vector<double>& kernel);
    void reset();
    // Reads 2 n samples, writes n.
    void process(const float* input, float* output, int32_t n);
};

} // namespace solk
