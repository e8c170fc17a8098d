#pragma once

#include "engine/ChannelState.h"
#include "engine/ColourStatePairs.h"
#include "engine/FastMath.h"
#include "engine/FourLanes.h"
#include "engine/StateFlush.h"

#include <algorithm>
#include <cmath>

namespace solk
{

// The per-channel steps of one core sample, shared by the generic and the two-channel core so that both give
// the same result.
namespace core
{

constexpr float kDbToLog2 = 0.1660964f;
// Attack and release follow, and the ballistics are recomputed, once per this many samples.
constexpr int32_t kCoreSubBlock = 16;

// What the colour stage needs from the smoothed controls for one sample.
struct ColourDrive
{
    float driveGain;
    float releaseFactor;
    float slamWeight;
    float shelfAmount;
    float colourAmount;
    float lowpassCoef;
    float envelopeCoef;
};

// The shaper's input of one channel, kept until the shaper has run.
struct ShaperInput
{
    double v;
    float driveScale;
};

inline float clipInput(ColourState& colour, float x, float colourAmount)
{
    return x + colourAmount * colour.inputClipper.process(x);
}

// The filtered share of the detector signal fades with the high-pass amount.
inline float fadeFilter(float s, float filtered, float hpfAmount)
{
    return hpfAmount < 1.0f ? s + (filtered - s) * hpfAmount : filtered;
}

// The filter runs on every sample while it is designed, so fading it in or out never starts it cold.
inline float detectorSignal(ChannelState& channel, float s, float hpfAmount)
{
    return fadeFilter(s, channel.hpfEnabled != 0 ? channel.hpf.process(s) : s, hpfAmount);
}

// Negative half-waves count 94 %.
inline float rectify(float h)
{
    return h >= 0.0f ? h : -0.94f * h;
}

inline __m128 rectifyFour(__m128 h)
{
    const __m128 nonNegative = _mm_cmpge_ps(h, _mm_setzero_ps());
    return lanes::select(nonNegative, h, _mm_mul_ps(_mm_set1_ps(-0.94f), h));
}

// Applies the gain reduction with the make-up faded in over the first 3 dB; only the gain change passes the
// 1 Hz DC blocker.
inline float applyGain(ColourState& colour, float x1, float gr, float makeup)
{
    float xg = x1;
    if (gr > 0.0f)
    {
        const float u = std::min(gr / 3.0f, 1.0f);
        const float e = gr - (2.0f - u) * u * makeup;
        if (e != 0.0f)
            xg = x1 * fastExp2(-e * kDbToLog2);
    }
    return x1 + colour.gainDcBlocker.step(xg - x1);
}

// applyGain's change xg - x1 for four consecutive samples of one channel, before the DC blocker.
inline __m128 gainChangeFour(__m128 x1, __m128 gr, __m128 makeup)
{
    const __m128 u = _mm_min_ps(_mm_div_ps(gr, _mm_set1_ps(3.0f)), _mm_set1_ps(1.0f));
    const __m128 e = _mm_sub_ps(gr, _mm_mul_ps(_mm_mul_ps(_mm_sub_ps(_mm_set1_ps(2.0f), u), u), makeup));
    const __m128 gain = fastExp2x4(_mm_mul_ps(_mm_xor_ps(e, _mm_set1_ps(-0.0f)), _mm_set1_ps(kDbToLog2)));
    const __m128 reduced = _mm_and_ps(_mm_cmpgt_ps(gr, _mm_setzero_ps()), _mm_cmpneq_ps(e, _mm_setzero_ps()));
    const __m128 xg = _mm_or_ps(_mm_and_ps(reduced, _mm_mul_ps(x1, gain)), _mm_andnot_ps(reduced, x1));
    return _mm_sub_ps(xg, x1);
}

// Level follower, drive scale and pre-emphasis in front of the shaper; the drive follows the previous
// sample's gain reduction, so this sample's is kept for the next.
inline ShaperInput shaperInput(ColourState& colour, float x2, float gr, const ColourDrive& drive)
{
    colour.levelLowpass = flushToZero(colour.levelLowpass + (x2 - colour.levelLowpass) * drive.lowpassCoef,
                                      kDetectorFlushLevel);
    colour.levelEnvelope = flushToZero(
        colour.levelEnvelope + (std::fabs(colour.levelLowpass) - colour.levelEnvelope) * drive.envelopeCoef,
        kDetectorFlushLevel);
    const float g8 = 8.0f * drive.driveGain;
    const float driveScale = (drive.slamWeight * colour.previousGrDb + drive.releaseFactor +
                              0.15f * std::min(g8 * colour.levelEnvelope, 1.0f)) *
                             g8;
    colour.previousGrDb = gr;
    const float xs = drive.shelfAmount > 0.0f ? colour.preShelf.process(x2) : x2;
    return {static_cast<double>(xs) * static_cast<double>(driveScale), driveScale};
}

// H3's soft ceiling: passes |t| up to 3 and bends smoothly towards 4 above.
inline float ceilingResidue(float t)
{
    const float magnitude = std::fabs(t);
    if (!(magnitude > 3.0f))
        return 0.0f;
    const float bent = 3.0f + fastTanh(magnitude - 3.0f);
    return (t < 0.0f ? -bent : bent) - t;
}

// De-emphasis, DC blocking and the H3 ceiling after the shaper; returns the sample before the output clipper.
inline float colourBeforeClip(ColourState& colour, float x2, float residue, float driveScale,
                              const ColourDrive& drive)
{
    float cr = residue / driveScale;
    if (drive.shelfAmount > 0.0f)
        cr = colour.postShelf.process(cr);
    float x4 = x2 + drive.colourAmount * colour.colourDcBlocker.step(cr);
    if (drive.shelfAmount > 0.0f)
        x4 = x4 + ceilingResidue(x4 * driveScale) * drive.shelfAmount / driveScale;
    return x4;
}

// De-emphasis, DC blocking and clipping after the shaper; returns the finished sample.
inline float finishColour(ColourState& colour, float x2, float residue, float driveScale,
                          const ColourDrive& drive)
{
    const float x4 = colourBeforeClip(colour, x2, residue, driveScale, drive);
    return x4 + drive.colourAmount * colour.outputClipper.process(x4);
}

// shaperInput's level follower for both channels in the low lanes, sample by sample.
inline void followLevelPair(ColourFeedPair& colour, __m128 x2, const ColourDrive& drive)
{
    using pair_detail::flushed;
    colour.levelLowpass =
        flushed(_mm_add_ps(colour.levelLowpass,
                           _mm_mul_ps(_mm_sub_ps(x2, colour.levelLowpass), _mm_set1_ps(drive.lowpassCoef))),
                kDetectorFlushLevel);
    colour.levelEnvelope =
        flushed(_mm_add_ps(colour.levelEnvelope,
                           _mm_mul_ps(_mm_sub_ps(lanes::absolute(colour.levelLowpass), colour.levelEnvelope),
                                      _mm_set1_ps(drive.envelopeCoef))),
                kDetectorFlushLevel);
}

// shaperInput's drive scale on four lanes, from the level envelope after the sample and the gain reduction of
// the sample before.
inline __m128 driveScaleFour(__m128 envelope, __m128 previousGr, const ColourDrive& drive)
{
    const __m128 g8 = _mm_set1_ps(8.0f * drive.driveGain);
    const __m128 lowLevel =
        _mm_mul_ps(_mm_set1_ps(0.15f), _mm_min_ps(_mm_mul_ps(g8, envelope), _mm_set1_ps(1.0f)));
    return _mm_mul_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(drive.slamWeight), previousGr),
                                            _mm_set1_ps(drive.releaseFactor)),
                                 lowLevel),
                      g8);
}

// ceilingResidue on four lanes.
inline __m128 ceilingResidue4(__m128 t)
{
    const __m128 three = _mm_set1_ps(3.0f);
    const __m128 magnitude = lanes::absolute(t);
    const __m128 bent = _mm_add_ps(three, fastTanhx4(_mm_sub_ps(magnitude, three)));
    const __m128 signedBent = _mm_or_ps(bent, _mm_and_ps(_mm_set1_ps(-0.0f), t));
    return _mm_and_ps(_mm_cmpgt_ps(magnitude, three), _mm_sub_ps(signedBent, t));
}

// colourBeforeClip on four lanes, after its recursive part: dc is the colour DC blocker's output.
template <bool kShelf>
inline __m128 colourBeforeClipFour(__m128 x2, __m128 dc, __m128 driveScale, const ColourDrive& drive)
{
    __m128 x4 = _mm_add_ps(x2, _mm_mul_ps(_mm_set1_ps(drive.colourAmount), dc));
    if (kShelf)
    {
        const __m128 ceiling = ceilingResidue4(_mm_mul_ps(x4, driveScale));
        x4 = _mm_add_ps(x4, _mm_div_ps(_mm_mul_ps(ceiling, _mm_set1_ps(drive.shelfAmount)), driveScale));
    }
    return x4;
}

} // namespace core

} // namespace solk
