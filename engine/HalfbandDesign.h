#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace solk
{

constexpr int32_t kHalfbandIirCoefficientCount = 12;
using HalfbandIirCoefficients = std::array<double, kHalfbandIirCoefficientCount>;

// Modified Bessel function of the first kind, order 0, by its power series (50 terms).
double besselI0(double x);

// Coefficients of the two-path polyphase allpass half-band filter (order 25) for a normalised transition
// width; even indices belong to the first path, odd indices to the second.
HalfbandIirCoefficients designAllpassHalfband(double transition);

// Kaiser-windowed half-band FIR of `taps` taps ((taps - 1) divisible by 4): centre tap 0.5, even-offset taps
// 0, odd-offset taps summing to 0.5.
std::vector<double> designKaiserHalfband(int32_t taps, double attenuationDb);

struct HalfbandFirKernels
{
    std::vector<double> firstStage;  // 137 taps, between 1x and 2x
    std::vector<double> secondStage; // 25 taps, between 2x and 4x
};

// Process-wide designs, built on first use (thread-safe) and shared by every engine.
const HalfbandIirCoefficients& halfbandIirCoefficients();
const HalfbandFirKernels& halfbandFirKernels();

} // namespace solk
