/*
 * Tests the FIR halfband stages FirInterpolator and FirDecimator built from the shared kernels. It
 * checks the fields setup derives, and checks bit for bit, on every vector path, that the batched
 * stages match a one-sample-at-a-time reference. It also checks that the interpolator's even phase
 * is a pure delay and that a full 4x up-and-down chain returns a sine with a fixed latency.
 */
#include "EveryVectorPath.h"

#include "engine/HalfbandDesign.h"
#include "engine/HalfbandFir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace solk
{

namespace
{
// The 4x interpolate-and-decimate chain of the FIR stages, without the core in between.
struct FourTimesChain
{
    // The first-stage kernel is outermost: the signal goes upFirst, upSecond, downSecond,
    // downFirst, so each decimator undoes the interpolator of the same rate.
    FirInterpolator upFirst, upSecond;
    FirDecimator downSecond, downFirst;

    FourTimesChain()
    {
        upFirst.setup(halfbandFirKernels().firstStage);
        downFirst.setup(halfbandFirKernels().firstStage);
        upSecond.setup(halfbandFirKernels().secondStage);
        downSecond.setup(halfbandFirKernels().secondStage);
    }

    // Sizes go n to 2n to 4n and back: the 2n buffer is reused for the way down because upSecond
    // has already consumed it. Filter state lives in the members, so calling run on consecutive
    // pieces continues the signal without a break.
    std::vector<float> run(const std::vector<float>& input)
    {
        const int32_t n = static_cast<int32_t>(input.size());
        std::vector<float> twice(2 * input.size()), four(4 * input.size()), output(input.size());
        upFirst.process(input.data(), twice.data(), n);
        upSecond.process(twice.data(), four.data(), 2 * n);
        downSecond.process(four.data(), twice.data(), 2 * n);
        downFirst.process(twice.data(), output.data(), n);
        return output;
    }
};
} // namespace

TEST(HalfbandFir, SetupFromKernel)
{
    struct Case
    {
        const std::vector<double>* kernel;
        int halfLength, centreDelay;
    };
    // halfLength is (taps - 1) / 2 and centreDelay is (taps - 1) / 4: 137 taps give 68 and 34, 25
    // taps give 12 and 6.
    for (const Case c :
         {Case{&halfbandFirKernels().firstStage, 68, 34}, Case{&halfbandFirKernels().secondStage, 12, 6}})
    {
        FirInterpolator up;
        FirDecimator down;
        up.setup(*c.kernel);
        down.setup(*c.kernel);
        EXPECT_EQ(up.halfLength, c.halfLength);
        EXPECT_EQ(up.centreDelay, c.centreDelay);
        EXPECT_EQ(down.halfLength, c.halfLength);
        EXPECT_EQ(down.centreDelay, c.centreDelay);
        // Coefficient k is taken from the odd kernel index 2k + 1, so index 5 reads kernel[11];
        // the interpolator stores it doubled and the decimator stores it as is.
        EXPECT_EQ(up.coefficients[5], static_cast<float>(2.0 * (*c.kernel)[11]));
        EXPECT_EQ(down.coefficients[5], static_cast<float>((*c.kernel)[11]));
    }
}

namespace
{
// The stages one sample at a time, with rings of exactly halfLength: the reference the batched lanes must
// match.
struct ReferenceStages
{
    // c holds the odd-index taps; length and centre mirror halfLength and centreDelay; each ring
    // is 2 * length long so a window of length samples can be read without wrapping.
    std::vector<float> c;
    int32_t length, centre;
    std::vector<float> up, even, odd;
    int32_t upPos = 0, evenPos = 0, oddPos = 0;

    // For the 25-tap kernel this gives length 12, centre 6 and rings of 24 samples.
    explicit ReferenceStages(const std::vector<double>& kernel)
        : length(static_cast<int32_t>(kernel.size() - 1) / 2),
          centre(static_cast<int32_t>(kernel.size() - 1) / 4), up(2 * static_cast<size_t>(length)), even(up),
          odd(up)
    {
        for (int32_t k = 0; k < length; ++k)
            c.push_back(static_cast<float>(kernel[static_cast<size_t>(2 * k + 1)]));
    }

    // Steps the position back one slot, wrapping from 0 to length - 1, and writes the sample at
    // both position and position + length. The newest sample is therefore at the returned
    // position, with older ones at higher indices in one contiguous run.
    int32_t push(std::vector<float>& ring, int32_t position, float x) const
    {
        position = position == 0 ? length - 1 : position - 1;
        ring[static_cast<size_t>(position)] = ring[static_cast<size_t>(position + length)] = x;
        return position;
    }

    // Sums in order from the newest sample, which meets c[0], and applies the gain to the
    // coefficient in float before multiplying by the sample; exact equality with the batched
    // stages depends on this order and rounding.
    float dot(const std::vector<float>& ring, int32_t position, float gain) const
    {
        float acc = 0.0f;
        for (int32_t k = 0; k < length; ++k)
            acc += static_cast<float>(gain * c[static_cast<size_t>(k)]) *
                   ring[static_cast<size_t>(position + k)];
        return acc;
    }

    // Even output: the sample pushed centre steps ago, which sits at upPos + centre. Odd output:
    // the dot product with doubled coefficients.
    void interpolate(float x, float* out)
    {
        upPos = push(up, upPos, x);
        out[0] = up[static_cast<size_t>(upPos + centre)];
        out[1] = dot(up, upPos, 2.0f);
    }

    // The odd-phase dot product reads the odd ring before this pair's odd sample is pushed, so the
    // odd samples lag by one step against the even one. Pushing in[1] first would shift that phase
    // by a sample.
    float decimate(const float* in)
    {
        evenPos = push(even, evenPos, in[0]);
        const float acc = dot(odd, oddPos, 1.0f);
        const float middle = 0.5f * even[static_cast<size_t>(evenPos + centre)];
        oddPos = push(odd, oddPos, in[1]);
        return middle + acc;
    }
};
} // namespace

// On every kernel path this processor has.
TEST(HalfbandFir, BatchedLanesEqualTheOneSampleReference)
{
    onEveryVectorPath(
        [](VectorPath)
        {
            for (const std::vector<double>* kernel :
                 {&halfbandFirKernels().firstStage, &halfbandFirKernels().secondStage})
            {
                FirInterpolator up;
                FirDecimator down;
                up.setup(*kernel);
                down.setup(*kernel);
                ReferenceStages reference(*kernel);
                // A fixed-seed linear congruential generator keeps the chunk lengths and samples
                // the same on every run and on every vector path.
                uint32_t seed = 12345;
                for (int chunk = 0; chunk < 60; ++chunk)
                {
                    seed = seed * 1664525u + 1013904223u;
                    const int32_t n = 1 + static_cast<int32_t>(seed >> 25); // 1 to 128, odd lengths included
                    std::vector<float> input(static_cast<size_t>(n)), twice(2 * input.size()),
                        expected(twice.size());
                    for (float& x : input)
                    {
                        seed = seed * 1664525u + 1013904223u;
                        // The top 24 bits divided by 2^24 lie in [0, 1), so the samples lie in
                        // [-0.5, 0.5).
                        x = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
                    }
                    up.process(input.data(), twice.data(), n);
                    for (int32_t i = 0; i < n; ++i)
                        reference.interpolate(input[static_cast<size_t>(i)], expected.data() + 2 * i);
                    // Float equality is exact, so the batched lanes must reproduce the reference's
                    // arithmetic exactly, including on chunk lengths that are odd or below one
                    // full pass.
                    ASSERT_EQ(twice, expected) << chunk;

                    std::vector<float> output(input.size());
                    // The decimator takes the interpolator's output, and both keep their state
                    // across the 60 chunks, just as the reference does.
                    down.process(twice.data(), output.data(), n);
                    for (int32_t i = 0; i < n; ++i)
                        ASSERT_EQ(output[static_cast<size_t>(i)], reference.decimate(twice.data() + 2 * i))
                            << chunk << " " << i;
                }
            }
        });
}

TEST(HalfbandFir, InterpolatorEvenPhaseIsTheDelayedInput)
{
    FirInterpolator up;
    up.setup(halfbandFirKernels().secondStage);
    std::vector<float> input(40), output(80);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<float>(i + 1);
    up.process(input.data(), output.data(), 40);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(output[static_cast<size_t>(2 * i)], i >= 6 ? input[static_cast<size_t>(i - 6)] : 0.0f) << i;
}

TEST(HalfbandFir, FourTimesChainPassesAudioBandSineLate)
{
    // A 1 kHz tone at 48 kHz comes back 74 samples late, well inside the passband ripple.
    std::vector<float> input(2048);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<float>(0.5 * std::sin(2.0 * 3.141592653589793 * 1000.0 / 48000.0 * i));
    FourTimesChain chain;
    // Splitting the input at 1000 checks that the chain's state carries over between runs. The 74
    // is the sum of each stage's group delay in base-rate samples: 34 + 3 + 3 + 34.
    std::vector<float> output = chain.run(std::vector<float>(input.begin(), input.begin() + 1000));
    const std::vector<float> rest = chain.run(std::vector<float>(input.begin() + 1000, input.end()));
    output.insert(output.end(), rest.begin(), rest.end());
    // Starting at 200 skips the start-up transient while the filters fill.
    for (size_t i = 200; i < input.size(); ++i)
        EXPECT_NEAR(output[i], input[i - 74], 1e-4) << i;
}

} // namespace solk
