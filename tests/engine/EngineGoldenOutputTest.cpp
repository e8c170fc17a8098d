/*
 * Runs CompressorEngine over a fixed synthetic stereo program and sidechain, once for each case in
 * a table. Every output sample, plus two meters per block, is folded into a 64-bit FNV-1a hash,
 * which is compared with the value stored for that case. outputHash drives the engine block by
 * block and calls paramsForBlock before each block, so the Moving and RatioSwitch cases change
 * settings mid-run and Bypass toggles bypassRequested. The whole table is rerun on each vector
 * path the processor supports, and each path must give the same hashes.
 */
#include "EngineTestSupport.h"

#include "EveryVectorPath.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

// The engine's output, bit for bit, over a table of settings. The hashes were taken from the engine as it
// stood before any speed work: an optimisation that changes one bit of one sample shows up here. A changed
// hash is only ever right when the arithmetic was changed on purpose.

namespace solk
{

namespace
{

constexpr double kRate = 48000.0;
// 9000 samples at 48 kHz is 0.1875 s, long enough for several envelope swells and ratio switches.
constexpr int32_t kLength = 9000;

enum class Motion
{
    Steady,
    Moving,      // every control moves every block, colour and stereo weights switch
    RatioSwitch, // the ratio mode switches every 1500 samples, so crossfades run
    Loud,        // high input and colour drive: the shaper's wide-range path
    Listen,      // sidechain listen
    Delta,       // what the compressor removes
    FixedGain,   // no auto gain: the output gains settle at once
    Bypass,      // fixed gains, bypass switched on and off
};

struct GoldenCase
{
    const char* name;
    int32_t factor;
    int32_t colour;
    int32_t ratio;
    int32_t stereoMode;
    int32_t channels;
    int32_t sidechainChannels;
    int32_t block;
    Motion motion;
    // The expected hash, written as a literal that the failure message prints in the same form.
    uint64_t hash;
};

// Feeds the float's four bytes into the FNV-1a step, lowest byte first: xor in the byte, then
// multiply by the 64-bit FNV prime. Because the raw bits are hashed, 0.0 and -0.0 hash
// differently, so a change in any bit of any sample alters the result.
uint64_t fnv1a(uint64_t hash, float value)
{
    uint32_t bits;
    // memcpy reads the float's bit pattern without breaking aliasing rules.
    std::memcpy(&bits, &value, sizeof bits);
    for (int32_t byte = 0; byte < 4; ++byte)
    {
        hash ^= (bits >> (8 * byte)) & 0xFFu;
        hash *= 0x100000001B3ull;
    }
    return hash;
}

// Noise and two tones under a swelling envelope: quiet passages, loud ones and everything between.
StereoRun goldenProgram()
{
    StereoRun run;
    uint32_t seed = 12345u;
    // A linear congruential generator from a fixed seed, so each call of goldenProgram yields the
    // same noise. The top 24 bits of the state, minus 2^23 and divided by 2^23, give a value in
    // [-1, 1).
    auto noise = [&seed]
    {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(static_cast<int32_t>(seed >> 8) - (1 << 23)) / static_cast<float>(1 << 23);
    };
    for (int32_t i = 0; i < kLength; ++i)
    {
        const double t = i / kRate;
        // The absolute sine at 3.1 Hz swells the gain between 0.05 and 1.25, 6.2 times a second.
        const float swell = static_cast<float>(0.05 + 1.2 * std::fabs(std::sin(2.0 * M_PI * 3.1 * t)));
        // noise() is called for left, then right, then sideRight on each sample; reordering these
        // calls changes the program and every hash.
        const float left = static_cast<float>(0.6 * std::sin(2.0 * M_PI * 110.0 * t)) + 0.25f * noise();
        const float right = static_cast<float>(0.4 * std::sin(2.0 * M_PI * 1870.0 * t)) + 0.3f * noise();
        run.left.push_back(swell * left);
        run.right.push_back(swell * right);
        // A 60 Hz sidechain tone alternates every 1500 samples between full level and a tenth of
        // it.
        run.sideLeft.push_back(static_cast<float>(std::sin(2.0 * M_PI * 60.0 * t)) *
                               (i % 3000 < 1500 ? 1.0f : 0.1f));
        run.sideRight.push_back(0.5f * noise());
    }
    return run;
}

// Settings that stay fixed for the whole case. Loud adds 24 dB of input gain and 12 dB of colour
// drive, and FixedGain and Bypass turn auto gain off.
DspParams baseParams(const GoldenCase& c)
{
    DspParams p;
    p.oversampling = c.factor;
    p.colour = c.colour;
    p.ratioMode = c.ratio;
    p.stereoMode = c.stereoMode;
    p.externalSidechain = c.sidechainChannels > 0 ? 1 : 0;
    if (c.motion == Motion::Loud)
    {
        p.inputGainDb = 24.0f;
        p.colourDriveDb = 12.0f;
    }
    if (c.motion == Motion::FixedGain || c.motion == Motion::Bypass)
        p.autoGain = 0;
    p.scListen = c.motion == Motion::Listen ? 1 : 0;
    p.delta = c.motion == Motion::Delta ? 1 : 0;
    return p;
}

DspParams paramsForBlock(const GoldenCase& c, int32_t blockIndex, int32_t position)
{
    DspParams p = baseParams(c);
    // The ratio mode cycles through five modes every 1500 samples of block start position; with
    // case ratio 1, a block starting at 3000 uses mode (1 + 2) % 5 = 3.
    if (c.motion == Motion::RatioSwitch)
        p.ratioMode = (c.ratio + position / 1500) % 5;
    if (c.motion != Motion::Moving)
        return p;
    // phase steps 0, 1/24 … 23/24 and then repeats, so each control sweeps linearly: input gain,
    // for example, climbs from -6 dB to 17 dB and jumps back.
    const float phase = static_cast<float>(blockIndex % 24) / 24.0f;
    p.inputGainDb = -6.0f + 24.0f * phase;
    p.colourDriveDb = -7.5f + 19.5f * phase;
    p.outputGainDb = 6.0f - 12.0f * phase;
    p.attackMs = 0.2f + 39.8f * phase;
    p.releaseMs = 1200.0f - 1160.0f * phase;
    p.mix = 0.3f + 0.7f * phase;
    // The sidechain high-pass is off for the first half of each cycle and then starts at 140 Hz
    // when phase is 0.5.
    p.scHpfHz = phase < 0.5f ? 0.0f : 30.0f + 220.0f * phase;
    // Colour advances every 10 blocks and auto gain toggles every 7; the stereo mode alternates
    // between 1 and 2 every 12 blocks, and only for cases that start in a nonzero stereo mode.
    p.colour = (c.colour + blockIndex / 10) % 3;
    p.ratioMode = (c.ratio + position / 2000) % 5;
    p.autoGain = static_cast<uint8_t>(blockIndex / 7 % 2);
    if (c.stereoMode != 0)
        p.stereoMode = 1 + blockIndex / 12 % 2;
    return p;
}

uint64_t outputHash(const GoldenCase& c)
{
    // processBlock writes into run's buffers, so the program is rebuilt for each case to give
    // every case the same input.
    StereoRun run = goldenProgram();
    CompressorEngine engine;
    engine.prepare(kRate, c.block);
    // Parameters are set once before the loop and then again before each block.
    engine.setParameters(paramsForBlock(c, 0, 0));
    // The standard 64-bit FNV-1a offset basis; the hash then runs on across every block of the
    // case.
    uint64_t hash = 0xCBF29CE484222325ull;
    int32_t blockIndex = 0;
    for (int32_t start = 0; start < kLength; start += c.block, ++blockIndex)
    {
        // The last block is shorter: with 512-sample blocks, 17 full blocks cover 8704 samples and
        // the last one has 296.
        const int32_t n = std::min(c.block, kLength - start);
        float* io[] = {run.left.data() + start, run.right.data() + start};
        const float* side[] = {run.sideLeft.data() + start, run.sideRight.data() + start};
        engine.setParameters(paramsForBlock(c, blockIndex, start));
        // Within every 6 blocks, blocks 3 to 5 run bypassed, so bypass switches on and off every
        // three blocks.
        engine.bypassRequested = c.motion == Motion::Bypass && blockIndex % 6 >= 3 ? 1 : 0;
        // Sidechain pointers are passed only when the case has sidechain channels. A mono case
        // processes only the left buffer, and only that buffer is hashed.
        engine.processBlock(io, c.channels, n, c.sidechainChannels > 0 ? side : nullptr, c.sidechainChannels);
        // The hash takes the samples channel by channel, then the gain reduction and peak meters;
        // this order is part of each stored hash.
        for (int32_t ch = 0; ch < c.channels; ++ch)
            for (int32_t i = 0; i < n; ++i)
                hash = fnv1a(hash, io[ch][i]);
        hash = fnv1a(hash, engine.lastMaxGrDb);
        hash = fnv1a(hash, engine.lastOutputPeak);
    }
    return hash;
}

// name, factor, colour, ratio, stereo mode, channels, sidechain channels, block, motion, hash
const GoldenCase kCases[] = {
    {"1x CLEAN", 1, 0, 1, 0, 2, 0, 512, Motion::Steady, 0xA2FD1B3586C99A9Dull},
    {"1x H2", 1, 1, 1, 0, 2, 0, 512, Motion::Steady, 0xD2A7287EE91E390Cull},
    {"1x H3", 1, 2, 1, 0, 2, 0, 512, Motion::Steady, 0x45C8D8ACC4E5DC46ull},
    {"2x CLEAN", 2, 0, 1, 0, 2, 0, 512, Motion::Steady, 0xF3A615CE61E2CEA4ull},
    {"2x H2", 2, 1, 1, 0, 2, 0, 512, Motion::Steady, 0x42CAA59D96E53200ull},
    {"2x H3", 2, 2, 1, 0, 2, 0, 512, Motion::Steady, 0x219F35EC1C7EDAB8ull},
    {"4x CLEAN", 4, 0, 1, 0, 2, 0, 512, Motion::Steady, 0x4DF59A1A62C22732ull},
    {"4x H2", 4, 1, 1, 0, 2, 0, 512, Motion::Steady, 0x112058F286B2FA7Dull},
    {"4x H3", 4, 2, 1, 0, 2, 0, 512, Motion::Steady, 0x5ABC62F7A36482B3ull},
    {"2x H2 2:1", 2, 1, 0, 0, 2, 0, 512, Motion::Steady, 0x97738E1DE9FF9859ull},
    {"2x H2 8:1", 2, 1, 2, 0, 2, 0, 512, Motion::Steady, 0x35274A954DEE271Aull},
    {"1x H3 10:1", 1, 2, 3, 0, 2, 0, 512, Motion::Steady, 0xD87D46272C8026C2ull},
    {"4x H2 SLAM", 4, 1, 4, 0, 2, 0, 512, Motion::Steady, 0xF430913C1192D233ull},
    {"2x H2 mid", 2, 1, 1, 1, 2, 0, 512, Motion::Steady, 0x94A8AFB40B163588ull},
    {"4x H3 side", 4, 2, 3, 2, 2, 0, 512, Motion::Steady, 0x28D4D1F8AE61607Dull},
    {"1x H2 mono sidechain", 1, 1, 1, 0, 2, 1, 512, Motion::Steady, 0xE13ACB0696689F57ull},
    {"4x H2 stereo sidechain", 4, 1, 0, 0, 2, 2, 512, Motion::Steady, 0x82649EC7FBB7BC23ull},
    {"2x H3 mid sidechain", 2, 2, 4, 1, 2, 2, 200, Motion::Steady, 0x4E5E00277B5E93BDull},
    {"1x moving", 1, 0, 0, 0, 2, 0, 61, Motion::Moving, 0x4C312DECC2CF005Dull},
    {"2x moving", 2, 1, 2, 0, 2, 0, 61, Motion::Moving, 0x209AC5F8A8B0920Aull},
    {"4x moving", 4, 2, 3, 0, 2, 0, 61, Motion::Moving, 0x09178D174A4D0EB3ull},
    {"2x moving mid/side", 2, 1, 1, 1, 2, 0, 97, Motion::Moving, 0x992BC223599C7EC6ull},
    {"1x ratio switch", 1, 1, 0, 0, 2, 0, 512, Motion::RatioSwitch, 0x8E1F365088C8F095ull},
    {"2x ratio switch", 2, 2, 1, 0, 2, 0, 64, Motion::RatioSwitch, 0x2C16F51B5AF4E851ull},
    {"4x ratio switch", 4, 0, 3, 0, 2, 0, 333, Motion::RatioSwitch, 0x3A41D2F48D22ABB0ull},
    {"1x loud H2", 1, 1, 1, 0, 2, 0, 512, Motion::Loud, 0xEA5E8D4A8A87F485ull},
    {"2x loud H3", 2, 2, 4, 0, 2, 0, 512, Motion::Loud, 0x6C288DD544B995C6ull},
    {"4x loud H2", 4, 1, 0, 0, 2, 0, 512, Motion::Loud, 0x45B97C5240893E2Full},
    {"2x mono", 2, 1, 1, 0, 1, 0, 512, Motion::Steady, 0xF7407BD63FA86C32ull},
    {"4x mono moving", 4, 2, 0, 0, 1, 0, 61, Motion::Moving, 0x1F1068489DD1C195ull},
    {"1x mono loud sidechain", 1, 1, 3, 0, 1, 1, 128, Motion::Loud, 0x129079A6E5C14EDDull},
    {"2x listen sidechain", 2, 1, 1, 0, 2, 1, 512, Motion::Listen, 0x1FB33512F0C65411ull},
    {"1x fixed gain", 1, 1, 1, 0, 2, 0, 512, Motion::FixedGain, 0xE02A9529DB6C0324ull},
    {"2x fixed gain mid", 2, 2, 3, 1, 2, 0, 512, Motion::FixedGain, 0x271314882584CB93ull},
    {"4x fixed gain", 4, 1, 0, 0, 2, 0, 512, Motion::FixedGain, 0x211B76EEB20524CCull},
    {"2x fixed gain mono", 2, 2, 1, 0, 1, 0, 100, Motion::FixedGain, 0x006BF39CB55868D0ull},
    {"1x bypass", 1, 1, 1, 0, 2, 0, 256, Motion::Bypass, 0x9E7399474F8D2650ull},
    {"2x bypass", 2, 0, 2, 0, 2, 0, 256, Motion::Bypass, 0xA5DD70B8CCBAA8ADull},
    {"4x delta", 4, 2, 1, 0, 2, 0, 512, Motion::Delta, 0xB3C41E574E2E6861ull},
};

} // namespace

// Every kernel path this processor has gives every hash.
TEST(EngineGoldenOutput, EveryOutputBitStaysAsItWas)
{
    onEveryVectorPath(
        [](VectorPath path)
        {
            for (const GoldenCase& c : kCases)
            {
                const uint64_t hash = outputHash(c);
                char text[32];
                // Prints the actual hash in the same form as the table entries, so a deliberate
                // change can be copied straight in.
                std::snprintf(text, sizeof text, "0x%016" PRIX64 "ull", hash);
                EXPECT_EQ(hash, c.hash) << c.name << " (" << vectorPathName(path) << "): " << text;
            }
        });
}

} // namespace solk
