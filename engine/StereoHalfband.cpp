#include "engine/StereoHalfband.h"

#include "engine/HalfbandIir.h"

namespace solk
{

void StereoHalfband::load()
{
    loadHalfbandIir(upA, upB);
    loadHalfbandIir(downA, downB);
    held[0] = held[1] = 0.0;
}

void StereoHalfband::clear()
{
    upA.clear();
    upB.clear();
    downA.clear();
    downB.clear();
    held[0] = held[1] = 0.0;
}

void StereoHalfband::interpolate(float x0, float x1, float (&even)[2], float (&odd)[2])
{
    double a0 = x0, a1 = x1;
    double b0 = x0, b1 = x1;
    upA.process(a0, a1);
    upB.process(b0, b1);
    even[0] = static_cast<float>(a0);
    even[1] = static_cast<float>(a1);
    odd[0] = static_cast<float>(b0);
    odd[1] = static_cast<float>(b1);
}

void StereoHalfband::decimate(const float (&even)[2], const float (&odd)[2], float& out0, float& out1)
{
    double a0 = even[0], a1 = even[1];
    double b0 = held[0], b1 = held[1];
    downA.process(a0, a1);
    downB.process(b0, b1);
    held[0] = odd[0];
    held[1] = odd[1];
    out0 = static_cast<float>(0.5 * (a0 + b0));
    out1 = static_cast<float>(0.5 * (a1 + b1));
}

void StereoHalfband::upsample(const float* in0, const float* in1, float* out0, float* out1, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
    {
        float even[2], odd[2];
        interpolate(in0[i], in1[i], even, odd);
        out0[2 * i] = even[0];
        out1[2 * i] = even[1];
        out0[2 * i + 1] = odd[0];
        out1[2 * i + 1] = odd[1];
    }
}

void StereoHalfband::downsample(const float* in0, const float* in1, float* out0, float* out1, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
    {
        const float even[2] = {in0[2 * i], in1[2 * i]};
        const float odd[2] = {in0[2 * i + 1], in1[2 * i + 1]};
        decimate(even, odd, out0[i], out1[i]);
    }
}

void StereoHalfband::interpolateAndDecimate(float& sample0, float& sample1)
{
    float even[2], odd[2];
    interpolate(sample0, sample1, even, odd);
    decimate(even, odd, sample0, sample1);
}

void StereoHalfband::interpolateAndDecimate(float* samples0, float* samples1, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        interpolateAndDecimate(samples0[i], samples1[i]);
}

} // namespace solk
