#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace solk
{

struct ShaperSettings
{
    float drive;
    float bias;
};

// Shaper drive and bias of a colour mode: 1 "H2", 2 "H3", anything else "CLEAN".
ShaperSettings colourShaperSettings(int32_t colourMode);

struct AdaaTanhLanes;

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
    // Both channels in one pass on the lanes (channel 0, channel 1, channel 0, channel 1), with this shaper's
    // constant fields; returns the four residues and advances the lanes' histories.
    __m128 process4(double v0, double v1, AdaaTanhLanes& lanes) const;

  private:
    double wideRangeResidue(double v) const;
};

// Per-lane histories of two shapers for AdaaTanhShaper::process4.
struct AdaaTanhLanes
{
    __m128 previousInput;
    __m128 previousTanh;

    void load(const AdaaTanhShaper& channel0, const AdaaTanhShaper& channel1);
    void store(AdaaTanhShaper& channel0, AdaaTanhShaper& channel1) const;
    // What AdaaTanhShaper::setup does to a shaper's history, for the lanes, after `shaper` was set up anew.
    void retune(const AdaaTanhShaper& shaper);
};

} // namespace solk
