/*
 * Drives process() through SolkInstance, with AudioBlock buffers and EventList and EventSink event
 * queues. A test activates with a sample rate, a minimum frame count of 1 and a maximum frame
 * count, processes blocks, then deactivates; most tests also call startProcessing and
 * stopProcessing. The checks cover these points: parameter events change the level by their
 * decibels; stray, surplus and late events are tolerated; lifecycle calls made out of order are
 * refused; a sidechain port that the host leaves empty acts as no sidechain; and 64-bit buffers
 * are refused.
 */
#include "SolkInstance.h"

#include <algorithm>
#include <cmath>

namespace
{
// Root of the mean of squares. For a sine of amplitude a over many cycles it comes near a/√2.
double rms(const std::vector<float>& samples)
{
    double sum = 0.0;
    for (float s : samples)
        sum += static_cast<double>(s) * s;
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

// Fills every main input and sidechain channel with the same sine. At 0.03 radians per sample, one
// period is 2π/0.03, or about 209 samples.
void fillSine(AudioBlock& block, float amplitude)
{
    for (auto* channels : {&block.inputs, &block.sidechain})
        for (auto& channel : *channels)
            for (std::uint32_t i = 0; i < block.frames; ++i)
                channel[i] = amplitude * std::sin(0.03f * static_cast<float>(i));
}

// Output level after a few blocks with the "Output" parameter set by an event in the first block.
double outputLevelWith(double outputDb)
{
    // Any failure returns -1, which the caller's ASSERT_GT(quiet, 0.0) catches.
    SolkInstance solk;
    if (!solk.ok() || !solk.plugin->activate(solk.plugin, 48000.0, 1, 256))
        return -1.0;
    solk.plugin->startProcessing(solk.plugin);
    AudioBlock block(256, 2, 2);
    double level = 0.0;
    // The event at frame 10 of the first block sets Output once. Only the last of the twenty
    // 256-frame blocks is measured, well after the change.
    for (int b = 0; b < 20; ++b)
    {
        EventList events;
        if (b == 0)
            events.paramValue(solk.info("Output").id, outputDb, 10);
        EventSink sink;
        fillSine(block, 0.1f);
        const auto process = block.process(events.input(), sink.output());
        if (solk.plugin->process(solk.plugin, &process) != clapabi::processContinue)
            return -1.0;
        level = rms(block.outputs[0]);
    }
    solk.plugin->stopProcessing(solk.plugin);
    solk.plugin->deactivate(solk.plugin);
    return level;
}
} // namespace

TEST(SolkClapProcess, ParameterEventsReachTheSound)
{
    // Levels 24 dB apart differ by a factor of 10^(24/20), about 15.85, and 20·log10 of that ratio
    // gives back 24, within a tolerance of 1 dB.
    const double loud = outputLevelWith(12.0);
    const double quiet = outputLevelWith(-12.0);
    ASSERT_GT(quiet, 0.0);
    // 24 dB apart at the output stage.
    EXPECT_NEAR(20.0 * std::log10(loud / quiet), 24.0, 1.0);
}

// The block's events are a CC on channel 0, a CC on channel 5, a Mix change at frame 64, a clock
// byte, 5000 more CCs, and a CC at frame 500 of a 128-frame block. Only three effects are checked:
// Mix reaches 50, the output stays finite, and no events come out.
TEST(SolkClapProcess, MidiControlChangesAndOtherEventsInTheInput)
{
    SolkInstance solk;
    ASSERT_TRUE(solk.ok());
    ASSERT_TRUE(solk.plugin->activate(solk.plugin, 44100.0, 1, 128));
    solk.plugin->startProcessing(solk.plugin);
    AudioBlock block(128, 2, 0);
    EventList events;
    events.midi(0xB0, 7, 100, 0);
    events.midi(0xB5, 74, 12, 64);
    events.paramValue(solk.info("Mix").id, 50.0, 64);
    events.midi(0xF8, 0, 0, 100);  // clock: not a channel message
    for (int i = 0; i < 5000; ++i) // more than a block holds: the rest is dropped, nothing allocated
        events.midi(0xB0, 1, static_cast<std::uint8_t>(i & 0x7F), 127);
    events.midi(0xB0, 7, 0, 500); // beyond the block: moved to its last sample
    EventSink sink;
    fillSine(block, 0.2f);
    const auto process = block.process(events.input(), sink.output());
    EXPECT_EQ(solk.plugin->process(solk.plugin, &process), clapabi::processContinue);
    EXPECT_DOUBLE_EQ(solk.value("Mix"), 50.0);
    for (float s : block.outputs[1])
        ASSERT_TRUE(std::isfinite(s));
    EXPECT_TRUE(sink.events.empty());

    // Without a sidechain port, with a zero-length block and beyond the activated size.
    AudioBlock empty(0, 2, 0);
    const auto emptyProcess = empty.process(nullptr, nullptr);
    EXPECT_EQ(solk.plugin->process(solk.plugin, &emptyProcess), clapabi::processContinue);
    // 129 frames is one more than the maximum of 128 given to activate, so process must return
    // processError.
    AudioBlock tooLong(129, 2, 2);
    const auto longProcess = tooLong.process(nullptr, nullptr);
    EXPECT_EQ(solk.plugin->process(solk.plugin, &longProcess), clapabi::processError);
    solk.plugin->stopProcessing(solk.plugin);
    solk.plugin->deactivate(solk.plugin);
}

// Offline and realtime render modes are accepted, and mode 7 is refused. At each of two rates,
// startProcessing before activate is refused, and so is a second activate while already active.
TEST(SolkClapProcess, RenderModeAndReactivation)
{
    SolkInstance solk;
    ASSERT_TRUE(solk.ok());
    const auto* render = extensionOf<clapabi::PluginRender>(solk.plugin, clapabi::extRender);
    ASSERT_NE(render, nullptr);
    EXPECT_FALSE(render->hasHardRealtimeRequirement(solk.plugin));
    EXPECT_TRUE(render->set(solk.plugin, clapabi::renderOffline));
    EXPECT_TRUE(render->set(solk.plugin, clapabi::renderRealtime));
    EXPECT_FALSE(render->set(solk.plugin, 7));
    for (double rate : {44100.0, 96000.0})
    {
        EXPECT_FALSE(solk.plugin->startProcessing(solk.plugin)) << "not active";
        ASSERT_TRUE(solk.plugin->activate(solk.plugin, rate, 1, 512));
        EXPECT_FALSE(solk.plugin->activate(solk.plugin, rate, 1, 512)) << "already active";
        EXPECT_TRUE(solk.plugin->startProcessing(solk.plugin));
        solk.plugin->stopProcessing(solk.plugin);
        solk.plugin->deactivate(solk.plugin);
    }
}

namespace
{
// How the host may present the sidechain port: filled, zeroed, absent from the block, present with
// no channels, or present with null 32-bit data.
enum class SidechainPort
{
    given,
    silent,
    missing,
    noChannels,
    nullData
};

// Output level of a loud sine with the given sidechain source and what the host makes of the sidechain port.
double compressedLevel(double source, SidechainPort port)
{
    SolkInstance solk;
    if (!solk.ok() || !solk.plugin->activate(solk.plugin, 48000.0, 1, 256))
        return -1.0;
    // Auto Gain is turned off and Input set to its top value of 10 before any block. A source of 0
    // is Internal, the default in the parameter table.
    solk.flushValue("Auto Gain", 0.0);
    solk.flushValue("Input", 10.0);
    solk.flushValue("Sidechain Source", source);
    AudioBlock block(256, 2, port == SidechainPort::missing ? 0 : 2);
    double level = 0.0;
    for (int b = 0; b < 40; ++b)
    {
        fillSine(block, 0.5f);
        if (port == SidechainPort::silent)
            for (auto& channel : block.sidechain)
                std::fill(channel.begin(), channel.end(), 0.0f);
        auto process = block.process(nullptr, nullptr);
        // Copies of the two input ports, so that the sidechain port can be altered without
        // changing the block's own buffers.
        clapabi::AudioBuffer inputs[2] = {process.audioInputs[0], process.audioInputs[1]};
        if (port == SidechainPort::noChannels)
            inputs[1].channelCount = 0;
        if (port == SidechainPort::nullData)
            inputs[1].data32 = nullptr;
        if (port != SidechainPort::missing)
            process.audioInputs = inputs;
        if (solk.plugin->process(solk.plugin, &process) != clapabi::processContinue)
            return -1.0;
        level = rms(block.outputs[0]);
    }
    solk.plugin->deactivate(solk.plugin);
    return level;
}
} // namespace

TEST(SolkClapProcess, ASidechainTheHostDoesNotGiveIsNoSidechain)
{
    // Against the internal key, a silent sidechain must come out more than 1.5 times louder. The
    // three ports that are absent or empty must match the internal key within 0.1%.
    const double internal = compressedLevel(0.0, SidechainPort::given);
    ASSERT_GT(internal, 0.0);
    ASSERT_GT(compressedLevel(1.0, SidechainPort::silent), internal * 1.5) << "a silent key compresses less";
    for (auto port : {SidechainPort::missing, SidechainPort::noChannels, SidechainPort::nullData})
        EXPECT_NEAR(compressedLevel(1.0, port), internal, internal * 1e-3) << static_cast<int>(port);
}

TEST(SolkClapProcess, OutputIsNeverMarkedConstantAnd64BitBuffersAreRefused)
{
    SolkInstance solk;
    ASSERT_TRUE(solk.ok());
    ASSERT_TRUE(solk.plugin->activate(solk.plugin, 48000.0, 1, 64));
    AudioBlock block(64, 2, 2);
    auto process = block.process(nullptr, nullptr);
    // Every bit is set beforehand, so a result of 0 shows that process cleared the mask itself.
    process.audioOutputs[0].constantMask = ~0ull;
    ASSERT_EQ(solk.plugin->process(solk.plugin, &process), clapabi::processContinue);
    EXPECT_EQ(process.audioOutputs[0].constantMask, 0u);

    // A buffer with only 64-bit data must be refused as an output and as an input. The samples
    // must still read 0.25 afterwards, which shows nothing was written into them.
    std::vector<double> samples(64, 0.25);
    double* channels[2] = {samples.data(), samples.data()};
    clapabi::AudioBuffer wide{nullptr, channels, 2, 0, 0};
    auto wideOutput = block.process(nullptr, nullptr);
    wideOutput.audioOutputs = &wide;
    EXPECT_EQ(solk.plugin->process(solk.plugin, &wideOutput), clapabi::processError);
    auto wideInput = block.process(nullptr, nullptr);
    wideInput.audioInputs = &wide;
    wideInput.audioInputsCount = 1;
    EXPECT_EQ(solk.plugin->process(solk.plugin, &wideInput), clapabi::processError);
    EXPECT_EQ(samples, std::vector<double>(64, 0.25));
    solk.plugin->deactivate(solk.plugin);
}
