/*
 * Two-channel 2x halfband IIR upsampler and downsampler built from two allpass chains per
 * direction. When upsampling, both chains of a pair take the same input: chain A gives the even
 * output sample and chain B the odd one. When downsampling, chain B runs one sample late on the
 * odd inputs, and the output is the mean of the two chains. Each block operation picks one of
 * three paths. Chains not of the design length go sample by sample. Otherwise the wide kernel
 * table is used when present, and the two-lane register path when not. The chains and `held` carry
 * state from one call to the next, and `load` must run before the first call.
 */
#include "engine/StereoHalfband.h"

#include "engine/HalfbandIir.h"
#include "engine/StereoAllpassRegisters.h"
#include "engine/StereoHalfbandWide.h"
#include "engine/VectorPath.h"

#include <algorithm>

namespace solk
{

namespace
{

// The design's coefficients are shared between the two chains of a pair, so a chain of design
// length has half of them.
constexpr int32_t kSections = kHalfbandIirCoefficientCount / 2;
using Registers = StereoAllpassRegisters<kSections>;

// The register paths hold exactly kSections sections, so a chain of any other count must take the
// per-sample path.
bool designLength(const StereoAllpassChain& first, const StereoAllpassChain& second)
{
    return first.count == kSections && second.count == kSections;
}

// Both channels become doubles in lanes 0 and 1; the two zero floats are dropped by the widening.
__m128d widened(float x0, float x1)
{
    return _mm_cvtps_pd(_mm_setr_ps(x0, x1, 0.0f, 0.0f));
}

// 0.5 (a + b) of each channel, narrowed.
__m128 halfSum(__m128d a, __m128d b)
{
    return _mm_cvtpd_ps(_mm_mul_pd(_mm_set1_pd(0.5), _mm_add_pd(a, b)));
}

// Lane 1, the second channel.
float second(__m128 v)
{
    return _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1)));
}

// Each channel rounded to single precision and widened again, as between the interpolator and the decimator.
__m128d throughFloat(__m128d v)
{
    // Without this round trip, the block path would keep double precision where the per-sample
    // interpolateAndDecimate stores floats, and the two would differ.
    return _mm_cvtps_pd(_mm_cvtpd_ps(v));
}

// Samples per pass of the chains that need a buffer between them.
constexpr int32_t kPiece = 128;

} // namespace

// Both pairs get the halfband coefficients, and the delayed odd sample starts at zero.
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
    // Zeroing held makes the first decimation after a clear pair the even sample with silence in
    // chain B.
    held[0] = held[1] = 0.0;
}

// Both chains take the same input, computed in double and narrowed: A gives the even output
// sample, B the odd one.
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
    // Chain B takes the odd sample from the previous call, so on the first call after load it
    // processes zero.
    double b0 = held[0], b1 = held[1];
    downA.process(a0, a1);
    downB.process(b0, b1);
    // held is read above before it is overwritten here, which makes this call's odd sample the
    // next call's chain B input.
    held[0] = odd[0];
    held[1] = odd[1];
    out0 = static_cast<float>(0.5 * (a0 + b0));
    out1 = static_cast<float>(0.5 * (a1 + b1));
}

// The outputs need 2 n floats per channel, with sample i going to 2 i (even) and 2 i + 1 (odd).
void StereoHalfband::upsample(const float* in0, const float* in1, float* out0, float* out1, int32_t n)
{
    if (!designLength(upA, upB))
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
        return;
    }
    // A null table means no wide kernels are available, and the work falls to the two-lane
    // registers below.
    if (const StereoHalfbandKernels* wide = wideStereoHalfbandKernels())
    {
        wide->upsample(*this, in0, in1, out0, out1, n);
        return;
    }
    // The chain state is copied into locals for the run and written back afterwards; skipping the
    // store would lose the run's state.
    Registers a(upA), b(upB);
    auto input = [&](int32_t m) { return widened(in0[m], in1[m]); };
    runSideBySide(n, a, input, b, input,
                  [&](int32_t m, __m128d fromA, __m128d fromB)
                  {
                      const __m128 even = _mm_cvtpd_ps(fromA);
                      const __m128 odd = _mm_cvtpd_ps(fromB);
                      out0[2 * m] = _mm_cvtss_f32(even);
                      out1[2 * m] = second(even);
                      out0[2 * m + 1] = _mm_cvtss_f32(odd);
                      out1[2 * m + 1] = second(odd);
                  });
    a.store(upA);
    b.store(upB);
}

void StereoHalfband::downsample(const float* in0, const float* in1, float* out0, float* out1, int32_t n)
{
    if (!designLength(downA, downB))
    {
        for (int32_t i = 0; i < n; ++i)
        {
            const float even[2] = {in0[2 * i], in1[2 * i]};
            const float odd[2] = {in0[2 * i + 1], in1[2 * i + 1]};
            decimate(even, odd, out0[i], out1[i]);
        }
        return;
    }
    if (const StereoHalfbandKernels* wide = wideStereoHalfbandKernels())
    {
        wide->downsample(*this, in0, in1, out0, out1, n);
        return;
    }
    Registers a(downA), b(downB);
    // Chain B's input for m == 0 is the odd sample held from the previous call.
    const __m128d pending = _mm_loadu_pd(held);
    // chainB takes each odd sample one step late.
    runSideBySide(
        n, a, [&](int32_t m) { return widened(in0[2 * m], in1[2 * m]); }, b,
        [&](int32_t m) { return m == 0 ? pending : widened(in0[2 * m - 1], in1[2 * m - 1]); },
        [&](int32_t m, __m128d fromA, __m128d fromB)
        {
            const __m128 out = halfSum(fromA, fromB);
            out0[m] = _mm_cvtss_f32(out);
            out1[m] = second(out);
        });
    // With n == 0 the index 2 n - 1 would be -1, so held is left as it was.
    if (n > 0)
        _mm_storeu_pd(held, widened(in0[2 * n - 1], in1[2 * n - 1]));
    a.store(downA);
    b.store(downB);
}

void StereoHalfband::interpolateAndDecimate(float& sample0, float& sample1)
{
    float even[2], odd[2];
    interpolate(sample0, sample1, even, odd);
    decimate(even, odd, sample0, sample1);
}

void StereoHalfband::interpolateAndDecimate(float* samples0, float* samples1, int32_t n)
{
    // Both pairs must be of design length, because the block paths run all four chains.
    if (!designLength(upA, upB) || !designLength(downA, downB))
    {
        for (int32_t i = 0; i < n; ++i)
            interpolateAndDecimate(samples0[i], samples1[i]);
        return;
    }
    if (const StereoHalfbandKernels* wide = wideStereoHalfbandKernels())
    {
        wide->interpolateAndDecimate(*this, samples0, samples1, n);
        return;
    }
    Registers upFirst(upA), upSecond(upB), downFirst(downA), downSecond(downB);
    __m128d pending = _mm_loadu_pd(held);
    // The interpolator's outputs for one piece, buffered because the decimator reads odd[m - 1],
    // one step behind.
    __m128d even[kPiece];
    __m128d odd[kPiece];
    // Pieces of at most kPiece samples; for example, n = 300 runs pieces of 128, 128 and 44.
    for (int32_t start = 0; start < n; start += kPiece)
    {
        const int32_t length = std::min(kPiece, n - start);
        float* x0 = samples0 + start;
        float* x1 = samples1 + start;
        auto input = [&](int32_t m) { return widened(x0[m], x1[m]); };
        runSideBySide(length, upFirst, input, upSecond, input,
                      [&](int32_t m, __m128d fromA, __m128d fromB)
                      {
                          even[m] = throughFloat(fromA);
                          odd[m] = throughFloat(fromB);
                      });
        // Chain B of the decimator takes pending for the first sample of each piece, which is the
        // last odd sample of the piece before.
        runSideBySide(
            length, downFirst, [&](int32_t m) { return even[m]; }, downSecond,
            [&](int32_t m) { return m == 0 ? pending : odd[m - 1]; },
            [&](int32_t m, __m128d fromA, __m128d fromB)
            {
                const __m128 out = halfSum(fromA, fromB);
                x0[m] = _mm_cvtss_f32(out);
                x1[m] = second(out);
            });
        // length is at least 1 because start < n, so this index stays in range.
        pending = odd[length - 1];
    }
    upFirst.store(upA);
    upSecond.store(upB);
    downFirst.store(downA);
    downSecond.store(downB);
    // If n <= 0, no piece runs and held is stored back unchanged.
    _mm_storeu_pd(held, pending);
}

} // namespace solk
