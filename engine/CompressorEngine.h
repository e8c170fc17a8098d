/*
 * Declares the compressor engine, which reads, oversamples, compresses, downsamples and mixes up
 * to two channels in chunks of at most maxBlock host samples. Smoothed control values (the ...Now
 * fields) glide toward the limited parameters held in params. Settings that change the signal path
 * wait behind reconfigPending until the output has faded out. Two ratio slots with their own
 * detector envelopes allow a crossfade between ratio modes. prepare must run before processing,
 * and the first setParameters after prepare or reset applies everything at once.
 */
#pragma once

#include "engine/ChannelState.h"
#include "engine/ColourShaper.h"
#include "engine/Detector.h"
#include "engine/DetectorVector.h"
#include "engine/DspParams.h"
#include "engine/GainCurves.h"
#include "engine/RatioSlot.h"
#include "engine/StereoHalfband.h"
#include "engine/TimingShape.h"

#include <cstdint>

namespace solk
{

struct OutputRamps;
namespace core
{
struct ColourDrive;
}
namespace stereo_core
{
struct StereoSpan;
struct ColourPairs;
} // namespace stereo_core

// The plug-in's audio engine. Plain C++: no framework, no locks, no allocation after prepare.
class CompressorEngine
{
  public:
    CompressorEngine();

    // Must come before any processing: it sizes the buffers, derives all coefficients and resets
    // the states.
    void prepare(double newSampleRate, int32_t newMaxBlock);
    // Limits the parameters, then performs a full update when one is due; otherwise it defers path
    // changes and starts ratio crossfades.
    void setParameters(const DspParams& p);
    // Passes bypassRequested to process as the bypass flag, and fills the three meters below.
    void processBlock(float* const* audio, int32_t numChannels, int32_t numSamples,
                      const float* const* sidechain, int32_t numSidechainChannels);
    // Works in place on the audio and returns the largest gain reduction in decibels over all
    // chunks of the block.
    float process(float* const* audio, int32_t numChannels, int32_t numSamples, bool bypass,
                  const float* const* sidechain, int32_t numSidechainChannels);
    // Clears all filter and detector states and sets needsFullUpdate.
    void reset();
    void setOversampling(int32_t factor);

    int32_t getOversamplingFactor() const { return oversamplingFactor; }
    int32_t getMaxBlock() const { return maxBlock; }
    double getSampleRate() const { return sampleRate; }

    // Written by the processor before each block.
    uint8_t bypassRequested = 0;

    // Meters of the last block.
    float lastMaxGrDb = 0.0f;
    // Peak magnitude of the processed output, with NaN samples ignored.
    float lastOutputPeak = 0.0f;
    // RMS of the sanitised input, taken before any processing.
    float lastInputRms = 0.0f;

  private:
    friend struct CompressorEngineProbe; // tests reach the two core entry points and the running states

    // Targets of the core's smoothed controls, taken from `params` once per core call.
    struct CoreTargets
    {
        ShaperSettings shaper;
        float shelf;
        float hpf;
        float colour;
        MidSideWeights weights;
        float logAttack;
        float logRelease;
    };

    // Values the core derives from the smoothed controls and keeps up to date while they move.
    struct CoreRunValues
    {
        float driveGain;
        float blend;
        float releaseFactor;
        float slamWeight;
    };

    void processChunk(float* const* audio, int32_t numChannels, int32_t numSamples, bool bypass,
                      const float* const* sidechain, int32_t numSidechainChannels);
    void applyFullUpdate();
    void computeHostRateCoefficients();
    void computeInternalRateCoefficients();
    void designSidechainHighPass(ChannelState& channel) const;
    void updateBallistics();

    // Chunk signal flow.
    void applyPendingReconfiguration();
    void resetMidSidePath();
    void readInput(float* const* audio, int32_t numChannels, int32_t numSamples);
    void loadSidechain(const float* const* sidechain, int32_t numSidechainChannels, int32_t numChannels,
                       int32_t numSamples, bool midSide);
    void upsampleProgram(int32_t numChannels, int32_t numSamples, float** program);
    void downsampleProgram(int32_t numChannels, int32_t numSamples);
    float autoGainTarget() const;
    void alignDry(int32_t numChannels, int32_t numSamples);
    void writeOutput(float* const* audio, int32_t numChannels, int32_t numSamples, bool bypass);
    bool outputSettled(float bypassTarget, float gainTarget) const;
    void writeSettledOutput(float* const* audio, int32_t numChannels, int32_t numSamples);
    void writeMovingOutput(float* const* audio, int32_t numChannels, int32_t numSamples, float bypassTarget,
                           float gainTarget);
    void stepOutputRamps(OutputRamps& ramps, int32_t length, float bypassTarget, float gainTarget,
                         float& outputGain);

    // Per-sample compression core.
    void processCore(int32_t numChannels, int32_t numSamples, bool pair, bool useSidechain,
                     float* const* main, const float* const* sidechain);
    void processCoreStereo(int32_t numSamples, bool useSidechain, float* const* main,
                           const float* const* sidechain);
    struct StereoCoreContext;
    using StereoSpan = stereo_core::StereoSpan;
    using ColourPairs = stereo_core::ColourPairs;
    struct DetectorKey
    {
        const float* channel[2];
    };
    bool coreSteady(const CoreTargets& targets) const;
    void runMovingStereo(StereoCoreContext& context, const CoreTargets& targets, CoreRunValues& run,
                         int32_t numSamples);
    void runSteadyStereo(StereoCoreContext& context, const CoreRunValues& run, int32_t numSamples);
    void runStereoSpan(StereoCoreContext& context, const CoreRunValues& run, int32_t start, int32_t end);
    void clipInputSpan(const StereoCoreContext& context, StereoSpan& span, int32_t start, int32_t length);
    static DetectorKey detectorKey(const StereoCoreContext& context, const StereoSpan& span, int32_t start);
    void detectorSignals(const DetectorKey& key, StereoSpan& span, int32_t length);
    static void rectifySpan(const StereoSpan& span, float (&r)[2][kDetectorSpan]);
    void detectStereoSpan(StereoCoreContext& context, const CoreRunValues& run, StereoSpan& span,
                          int32_t length);
    void detectFadingStereoSpan(StereoCoreContext& context, const CoreRunValues& run, StereoSpan& span,
                                int32_t length);
    void weighAndMakeUp(StereoSpan& span, int32_t length) const;
    void linkOrWeigh(float& g0, float& g1) const;
    void linkOrWeighFour(float* g0, float* g1) const;
    core::ColourDrive colourDrive(const CoreRunValues& run) const;
    static void gainChangeSpan(StereoSpan& span, int32_t length);
    void driveSpan(StereoSpan& span, ColourPairs& colour, const core::ColourDrive& drive, int32_t length);
    void shapeSpan(StereoSpan& span, ColourPairs& colour, int32_t length);
    static void finishSpan(ColourPairs& colour, const core::ColourDrive& drive, int32_t length);
    void colourStereoSpan(StereoCoreContext& context, const CoreRunValues& run, StereoSpan& span,
                          int32_t start, int32_t length);
    void writeStereoSpan(StereoCoreContext& context, const StereoSpan& span, const float* x4, int32_t start,
                         int32_t length, float colourAmount);
    CoreTargets coreTargets() const;
    CoreRunValues coreRunValues() const;
    void beginSubBlock(const CoreTargets& targets, CoreRunValues& run);
    bool controlsOnTarget(const CoreTargets& targets) const;
    void smoothControls(const CoreTargets& targets, CoreRunValues& run);
    float detect(int32_t channel, float h, float blend);

    GainCurveSet gainCurves;
    // Make-up in decibels for each ratio mode, indexed by ratioMode.
    ModeMakeupTable modeMakeupDb{};

    double sampleRate = 48000.0;
    // setOversampling keeps this equal to oversamplingFactor × sampleRate; the defaults already
    // match.
    double internalRate = 96000.0;
    // Zero until prepare runs; process returns at once while it is zero.
    int32_t maxBlock = 0;
    int32_t oversamplingFactor = 2;

    // The copy limited by withinLimits in setParameters.
    DspParams params;

    // activeSlot selects the current slot; switchRatioMode moves between the two slots using
    // slotFade and the make-up from/to pair.
    RatioSlot slots[2];
    // Detector states for each slot and channel; reset clears all four.
    DetectorState slotEnvelopes[2][2];
    int32_t activeSlot = 0;
    // Set to 1 by reset and by a full update; slotFadeStep moves it over 30 ms of internal-rate
    // samples.
    float slotFade = 1.0f;
    float slotFadeStep = 1.0f;
    // Make-up in decibels before and after a ratio switch; a full update sets both to the mode's
    // value.
    float makeupFromDb = 0.0f;
    float makeupToDb = 0.0f;

    // Current smoothed values. Each glides toward its target from params or a derived value, and a
    // full update sets them directly.
    float inputGainDbNow = 0.0f;
    float outputGainDbNow = 0.0f;
    float mixNow = 1.0f;
    // 0 means fully processed and 1 fully dry; it moves linearly by bypassStep.
    float bypassMix = 0.0f;
    float autoGainDbNow = 0.0f;
    float logAttackNow = 0.0f;
    float logReleaseNow = 0.0f;
    float colourDriveDbNow = 0.0f;
    float colourDriveNow = 0.03f;
    float colourBiasNow = 0.01f;
    float shelfAmountNow = 0.0f;
    float hpfAmountNow = 1.0f;
    float colourAmountNow = 1.0f;
    float midWeightNow = 1.0f;
    float sideWeightNow = 1.0f;

    // The last corner the high-pass was designed for. -1 means none yet, so the first corner of 1
    // Hz or more is always designed.
    float appliedHpfHz = -1.0f;

    // All coefficients stay 1 until prepare derives them from the rates.
    float gainSmoothCoef = 1.0f;
    float bypassStep = 1.0f;
    float autoGainCoef = 1.0f;
    float weightSmoothCoef = 1.0f;
    float driveSmoothCoef = 1.0f;
    float colourSmoothCoef = 1.0f;
    float timingSmoothCoef = 1.0f;
    float onePole150HzCoef = 1.0f;
    float onePole20msCoef = 1.0f;
    float hpfSmoothCoef = 1.0f;

    // Starts set, so the first setParameters snaps every control.
    uint8_t needsFullUpdate = 1;
    uint8_t externalSidechainActive = 0;
    float chunkMaxGrDb = 0.0f;
    // Set while the oversampling, mid/side, listen or delta setting differs from its applied
    // value.
    uint8_t reconfigPending = 0;
    // The settings currently in effect; params may already hold newer ones while reconfigPending
    // is set.
    uint8_t appliedMidSide = 0;
    uint8_t appliedScListen = 0;
    uint8_t appliedDelta = 0;
    // Output gain used for reconfiguration: it falls to 0 while a change is pending, stays there
    // for reconfigHold samples, then rises back to 1 by reconfigStep.
    float reconfigGain = 1.0f;
    float reconfigStep = 1.0f;
    // Samples still to wait in silence after a switch: the oversampling latency plus a margin.
    int32_t reconfigHold = 0;

    // One state per possible channel; its wet, dry and sidechain buffers each hold maxBlock
    // host-rate samples.
    ChannelState channels[2];
    // Shared 2x stereo half-band for the program path; stereoDryHalfband gives the dry path the
    // matching latency and phase.
    StereoHalfband stereoHalfband;
    StereoHalfband stereoDryHalfband;
};

} // namespace solk
