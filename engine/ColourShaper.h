#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace solk
{

struct ColourShaperKernels;

struct ShaperSettings
{
    float drive;
    float bias;
};

// Shaper drive and bias of a colour mode: 1 "H2", 2 "H3", anything else "CLEAN".
ShaperSettings colourShaperSettings(int32_t colourMode);

// Asymmetric tanh waveshaper S(v) = norm (tanh(drive v + bias) - tanh(bias)), which passes through 0 with
// slope 1. With anti-aliasing on it returns the mean of S over the interval from the previous input to the
// current one, minus the interval's midpoint; otherwise S(v) - v. Either way the caller gets the residue.
struct AdaaTanhShaper
{
    float drive = 1.0f;
    float bias = 0.0f;
    float tanhBias = 0.0f;
    float norm = 1.0f;
    uint8_t adaa = 0;
    float previousInput = 0.0f;
    float previousTanh = 0.0f;

    void setup(float newDrive, float newBias);
    // Forgets the previous input (as after silence).
    void clearHistory();
    double process(double v);
    // Antiderivative of S(z) - z, exact for large arguments.
    double antiderivative(double z) const;
    // count consecutive samples, four at a time in SIMD lanes; the same residues as count calls of process.
    void processSpan(const double* v, float* residue, int32_t count);

  private:
    double wideRangeResidue(double v) const;
    [[gnu::always_inline]] inline void processFour(const double* v, float* residue, int32_t count);
    void processSpanInEights(const ColourShaperKernels& wide, const double* v, float* residue, int32_t count);
    __m128 withWideRangeLanes(__m128 result, int wide, const double* inputs, __m128 previous) const;
};

} // namespace solk
