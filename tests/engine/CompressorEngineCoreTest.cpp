/*
 * Checks that the compression core's two-channel entry and its generic pair entry give
 * bit-identical audio and gain-reduction meters. expectSameCore builds two engines from the same
 * schedule of parameters and feeds each the same slices of three sine signals in calls of changing
 * length. After every call it compares both channels sample by sample and compares chunkMaxGrDb.
 * The test repeats every case on each vector path that onEveryVectorPath offers.
 */
#include "EngineTestSupport.h"
#include "EveryVectorPath.h"

#include "engine/CompressionCoreSteps.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>

namespace solk
{

namespace
{

// One configuration under test: a label for failure messages, the program amplitude, whether the
// sidechain is used, and a schedule that edits the parameters before each call.
struct CoreCase
{
    std::string name;
    float amplitude;
    bool useSidechain;
    // The schedule is called with call 0 before prepare, then with the call number 1 to 48 before
    // each processed call, so it can move controls over time.
    std::function<void(DspParams&, int32_t call)> schedule;
};

// Schedule that leaves the DspParams defaults as they are.
void settle(DspParams&, int32_t) {}

// Runs the same program through the two-channel entry of one engine and the generic pair entry of another.
// The calls cycle through lengths around the 16-sample sub-block: whole and partial spans, a lone sample.
void expectSameCore(const CoreCase& c)
{
    // kCalls times kLongest sizes the signals so that `at` can never run past their end: 48 calls
    // cycle the six lengths 8 times, 8 × 272 = 2176 samples, well under 9600.
    constexpr int32_t kCalls = 48;
    constexpr int32_t kLengths[] = {200, 1, 16, 17, 33, 5};
    constexpr int32_t kLongest = 200;
    CompressorEngine stereo, generic;
    DspParams p;
    // Both engines are prepared with the call-0 parameters, so any later difference comes from the
    // entry point and not from the starting state.
    c.schedule(p, 0);
    for (CompressorEngine* e : {&stereo, &generic})
    {
        e->prepare(48000.0, 128);
        e->setParameters(p);
    }
    const std::vector<float> left = sine(kCalls * kLongest, 230.0, 96000.0, c.amplitude);
    const std::vector<float> right = sine(kCalls * kLongest, 1730.0, 96000.0, 0.6f * c.amplitude);
    const std::vector<float> key = sine(kCalls * kLongest, 90.0, 96000.0, 1.5f);
    size_t at = 0;
    for (int32_t call = 1; call <= kCalls; ++call)
    {
        // Call 1 takes length 1, call 2 takes 16, call 6 wraps to 200. Each length therefore lands
        // at a different offset inside the 16-sample sub-block.
        const int32_t length = kLengths[call % std::size(kLengths)];
        const size_t end = at + static_cast<size_t>(length);
        c.schedule(p, call);
        stereo.setParameters(p);
        generic.setParameters(p);
        std::vector<float> a0(left.begin() + at, left.begin() + end);
        std::vector<float> a1(right.begin() + at, right.begin() + end);
        std::vector<float> b0 = a0, b1 = a1;
        // The second sidechain channel is a copy of the program's right channel. Only the first
        // carries the separate 90 Hz key.
        std::vector<float> s0(key.begin() + at, key.begin() + end), s1 = a1;
        float* mainA[] = {a0.data(), a1.data()};
        float* mainB[] = {b0.data(), b1.data()};
        const float* side[] = {s0.data(), s1.data()};
        // The flag picks the two-channel entry (true) or the generic pair entry (false). Both
        // engines read the same side pointers, which stay const, so sharing them cannot couple the
        // runs.
        CompressorEngineProbe::runCore(stereo, true, length, c.useSidechain, mainA, side);
        CompressorEngineProbe::runCore(generic, false, length, c.useSidechain, mainB, side);
        for (int32_t i = 0; i < length; ++i)
        {
            // Exact float equality: the two entries must agree bit for bit, not just within a
            // tolerance.
            ASSERT_EQ(a0[static_cast<size_t>(i)], b0[static_cast<size_t>(i)])
                << c.name << " call " << call << " i " << i;
            ASSERT_EQ(a1[static_cast<size_t>(i)], b1[static_cast<size_t>(i)])
                << c.name << " call " << call << " i " << i;
        }
        // The per-chunk gain-reduction meter must also match exactly, so the entries cannot differ
        // in how they report.
        ASSERT_EQ(CompressorEngineProbe::chunkMaxGrDb(stereo), CompressorEngineProbe::chunkMaxGrDb(generic));
        at = end;
    }
    // Guards against a case passing only because neither engine ever reduced gain.
    EXPECT_GT(CompressorEngineProbe::chunkMaxGrDb(stereo), 0.0f) << c.name << " never compressed";
}

} // namespace

TEST(CompressionCore, TwoChannelEntryEqualsGenericPair)
{
    // Each case isolates one feature; the last three use per-call schedules to switch modes while
    // audio runs.
    const std::vector<CoreCase> cases = {
        {"defaults", 1.0f, false, settle},
        {"clean", 1.0f, false, [](DspParams& p, int32_t) { p.colour = 0; }},
        {"h3 wide range", 6.0f, false,
         [](DspParams& p, int32_t)
         {
             // With amplitude 6 and 12 dB of drive, colour mode 2 is pushed well beyond its quiet
             // range.
             p.colour = 2;
             p.colourDriveDb = 12.0f;
         }},
        {"mid", 1.0f, false, [](DspParams& p, int32_t) { p.stereoMode = 1; }},
        {"side", 1.0f, false, [](DspParams& p, int32_t) { p.stereoMode = 2; }},
        {"sidechain", 0.1f, true, [](DspParams& p, int32_t) { p.externalSidechain = 1; }},
        {"ratio crossfades", 1.0f, false, [](DspParams& p, int32_t call) { p.ratioMode = (call / 3) % 5; }},
        {"controls move", 1.0f, false,
         [](DspParams& p, int32_t call)
         {
             // colour changes every 4 calls and stereoMode every 5, cycling 0 to 2, so several
             // changes fall at different calls.
             p.colour = (call / 4) % 3;
             // Drive steps through -6 to +6 dB in 2 dB steps. For example, call 5 gives 5 × 2 − 6
             // = 4 dB.
             p.colourDriveDb = static_cast<float>(call % 7) * 2.0f - 6.0f;
             p.attackMs = call % 2 == 0 ? 0.2f : 40.0f;
             p.releaseMs = call % 3 == 0 ? 40.0f : 1200.0f;
             p.stereoMode = (call / 5) % 3;
             // The high-pass is off while call / 6 is even, and otherwise 60 × (1 + call % 4) Hz.
             // For example, call 7 gives 60 × 4 = 240 Hz.
             p.scHpfHz = (call / 6) % 2 == 0 ? 0.0f : 60.0f * static_cast<float>(1 + call % 4);
         }},
        {"rms with hold", 1.0f, false,
         [](DspParams& p, int32_t)
         {
             p.ratioMode = 0;
             p.attackMs = 40.0f;
         }},
        {"averaging", 1.0f, false, [](DspParams& p, int32_t) { p.ratioMode = 3; }},
        {"high-pass off", 1.0f, false, [](DspParams& p, int32_t) { p.scHpfHz = 0.0f; }},
        {"sidechain listen", 1.0f, false, [](DspParams& p, int32_t) { p.scListen = 1; }},
        {"slam and knee blend", 2.0f, false,
         [](DspParams& p, int32_t call)
         {
             // ratioMode 4 for calls below 20, then 0, so one switch happens partway through.
             p.ratioMode = call < 20 ? 4 : 0;
             p.attackMs = 40.0f;
         }},
    };
    // The lambda ignores which path is active. It runs the same cases once per path.
    onEveryVectorPath(
        [&](VectorPath)
        {
            for (const CoreCase& c : cases)
                expectSameCore(c);
        });
}

// In silence the drive's level follower decays into exact zeros instead of through denormals.
TEST(CompressionCore, LevelFollowerFlushesTinyValues)
{
    // A drive whose last two fields match the follower steps that the second half of this test
    // expects.
    const core::ColourDrive drive{1.0f, 1.0f, 0.02f, 0.0f, 1.0f, 0.01f, 0.001f};
    ColourState colour;
    // A value far below the normal float range, as a decaying follower would reach in silence.
    colour.levelLowpass = 1e-12f;
    colour.levelEnvelope = -1e-12f; // not reachable, but must not survive either
    core::shaperInput(colour, 0.0f, 0.0f, drive);
    // One silent step must take both followers to exact zero instead of leaving a denormal.
    EXPECT_EQ(colour.levelLowpass, 0.0f);
    EXPECT_EQ(colour.levelEnvelope, 0.0f);

    colour.levelLowpass = 0.5f;
    colour.levelEnvelope = 0.25f;
    core::shaperInput(colour, 0.0f, 0.0f, drive);
    // One step with zero input: levelLowpass moves 1% of the way from 0.5 to 0, giving 0.495.
    // levelEnvelope then moves 0.001 of the way from 0.25 toward that new low-pass value.
    EXPECT_FLOAT_EQ(colour.levelLowpass, 0.495f);
    EXPECT_FLOAT_EQ(colour.levelEnvelope, 0.25f + (0.495f - 0.25f) * 0.001f);
}

} // namespace solk
