// The module driven through its own IAudioProcessor as a host drives it: its buses activated, an arrangement
// set, then every process() call with as many channels on each bus as the host chooses, which need not be the
// arrangement's (Ardour 7.3 passes each bus's default count, 2, on a mono track and on a mono key). Channel 0
// of the output is the processor's engine's output for the same input and settings; a loud key on a quiet
// track turns its gain down; what the host passed past the arrangement on the output comes back silent;
// nothing past the channels the host passed is read or written.
// Before Xlib, whose macros (None, Status) would break the test framework's headers.
#include <gtest/gtest.h>

#include "BlockParameterChanges.h"
#include "HostedVst3.h"
#include "Vst3HostTest.h"
#include "engine/CompressorEngine.h"
#include "processor/ParameterSnapshot.h"

#include "pluginterfaces/vst/vstspeaker.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace Steinberg;

constexpr double kSampleRate = 48000.0;
constexpr int kBlock = 256;
constexpr int kBlocks = 40;
constexpr int kGuardChannels = 2;
// What the host's output channels hold before each call, so that a channel left unwritten shows.
constexpr float kStaleOutput = 99.0f;

struct Row
{
    const char* name;
    Vst::SpeakerArrangement main; // input and output
    Vst::SpeakerArrangement key;  // kEmpty: no key
    bool keyBusActive;
    int mainChannels, keyChannels, outputChannels; // as the host passes them to process()
    friend void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }
};

int arrangedChannels(Vst::SpeakerArrangement arrangement)
{
    return Vst::SpeakerArr::getChannelCount(arrangement);
}

bool keyed(const Row& row)
{
    return row.key != Vst::SpeakerArr::kEmpty;
}

float sine(double frequency, double amplitude, long long n)
{
    return static_cast<float>(amplitude *
                              std::sin(2.0 * M_PI * frequency * static_cast<double>(n) / kSampleRate));
}

// A loud track (compressed hard) when unkeyed; a quiet one under a loud key otherwise. Channels past the
// arrangement hold something loud of their own, which would change the output if it were taken in.
float trackSample(const Row& row, int channel, long long n)
{
    if (channel >= arrangedChannels(row.main))
        return sine(3000.0, 0.9, n);
    return sine(channel == 0 ? 220.0 : 330.0, keyed(row) ? 0.03 : 0.5, n);
}

float keySample(const Row& row, int channel, long long n, bool keyOn)
{
    if (channel >= arrangedChannels(row.key))
        return sine(3000.0, 0.9, n);
    return keyOn ? sine(channel == 0 ? 1000.0 : 1500.0, 0.9, n) : 0.0f;
}

// What the channels past the ones the host passed hold, in its pointer arrays: loud enough to change the
// output if it were read, and never to be written.
const std::vector<float>& guardSignal()
{
    static const std::vector<float> guard = []
    {
        std::vector<float> samples(kBlock);
        for (int i = 0; i < kBlock; ++i)
            samples[i] = sine(2000.0, 0.75, i);
        return samples;
    }();
    return guard;
}

// The channels of one bus as the host holds them: those it passes, then guards past them.
struct HostBus
{
    explicit HostBus(int passed)
        : passed(passed), channels(static_cast<std::size_t>(passed + kGuardChannels), guardSignal())
    {
        for (auto& channel : channels)
            pointers.push_back(channel.data());
    }
    Vst::AudioBusBuffers buffers()
    {
        Vst::AudioBusBuffers bus;
        bus.numChannels = passed;
        bus.silenceFlags = 0;
        bus.channelBuffers32 = pointers.data();
        return bus;
    }
    bool guardsUntouched() const
    {
        return std::all_of(channels.begin() + passed, channels.end(),
                           [](const std::vector<float>& channel) { return channel == guardSignal(); });
    }

    int passed;
    std::vector<std::vector<float>> channels;
    std::vector<float*> pointers;
};

// Blocks of output channel 0, and of any channel the host passed past the arrangement.
struct HostRun
{
    bool ok = true;
    std::string failure;
    std::vector<float> output;
    std::vector<float> extraOutput;
};

marqen::RawParameterValues defaults(bool externalKey)
{
    marqen::RawParameterValues raw{};
    raw.input = 5.0f;
    raw.ratio = 1.0f;
    raw.punch = 50.0f;
    raw.release = 50.0f;
    raw.output = 0.0f;
    raw.mix = 100.0f;
    raw.colour = 1.0f;
    raw.autogain = 1.0f;
    raw.schpf = 3.0f;
    raw.scsource = externalKey ? 1.0f : 0.0f;
    raw.stmode = 0.0f;
    raw.os = 1.0f;
    return raw;
}

// Channel 0 of the processor's engine for the arrangement's channels of what the host passed (a channel the
// host did not pass is silent), prepared and given its settings block by block as the processor does.
std::vector<float> engineOutput(const Row& row, bool keyOn)
{
    const unsigned int savedCsr = _mm_getcsr();
    _mm_setcsr(savedCsr | 0x8040); // flush-to-zero and denormals-are-zero, as the processor runs
    solk::CompressorEngine engine;
    engine.prepare(kSampleRate, kBlock);
    engine.bypassRequested = 0;
    engine.setParameters(marqen::makeDspParams(marqen::decodeSnapshot(defaults(false))));
    const auto blockParams = marqen::makeDspParams(marqen::decodeSnapshot(defaults(keyed(row))));

    const int mainCount = arrangedChannels(row.main), keyCount = arrangedChannels(row.key);
    std::vector<std::vector<float>> main(static_cast<std::size_t>(mainCount), std::vector<float>(kBlock));
    std::vector<std::vector<float>> key(static_cast<std::size_t>(keyCount), std::vector<float>(kBlock));
    std::vector<float*> mainPointers;
    std::vector<const float*> keyPointers;
    for (auto& channel : main)
        mainPointers.push_back(channel.data());
    for (auto& channel : key)
        keyPointers.push_back(channel.data());

    std::vector<float> output;
    for (int block = 0; block < kBlocks; ++block)
    {
        for (int c = 0; c < mainCount; ++c)
            for (int i = 0; i < kBlock; ++i)
                main[c][i] = c < row.mainChannels ? trackSample(row, c, block * kBlock + i) : 0.0f;
        for (int c = 0; c < keyCount; ++c)
            for (int i = 0; i < kBlock; ++i)
                key[c][i] = c < row.keyChannels ? keySample(row, c, block * kBlock + i, keyOn) : 0.0f;
        engine.bypassRequested = 0;
        engine.setParameters(blockParams);
        engine.processBlock(mainPointers.data(), mainCount, kBlock,
                            keyCount > 0 ? keyPointers.data() : nullptr, keyCount);
        output.insert(output.end(), main[0].begin(), main[0].end());
    }
    _mm_setcsr(savedCsr);
    return output;
}

// The host's side: every bus activated or not as the row says, the arrangement set, processing set up and
// started, then the blocks, the key's source set to External in the first one when the row has a key.
HostRun hostOutput(HostedVst3& instance, const Row& row)
{
    HostRun run;
    const auto fail = [&run](const std::string& why)
    {
        run.ok = false;
        run.failure = why;
        return run;
    };
    auto* component = instance.audioComponent();
    auto* audio = instance.audioProcessor();
    if (component == nullptr || audio == nullptr)
        return fail("the module has no audio processor");
    component->activateBus(Vst::kAudio, Vst::kInput, 0, true);
    component->activateBus(Vst::kAudio, Vst::kInput, 1, row.keyBusActive);
    component->activateBus(Vst::kAudio, Vst::kOutput, 0, true);
    Vst::SpeakerArrangement inputs[] = {row.main, row.key};
    Vst::SpeakerArrangement outputs[] = {row.main};
    if (audio->setBusArrangements(inputs, 2, outputs, 1) != kResultTrue)
        return fail("the arrangement was refused");
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, kBlock, kSampleRate};
    if (audio->setupProcessing(setup) != kResultOk || component->setActive(true) != kResultOk)
        return fail("processing could not start");
    audio->setProcessing(true);

    const auto sourceId = instance.parameterTitled(u"Sidechain Source");
    if (sourceId < 0)
        return fail("no Sidechain Source parameter");
    BlockParameterChanges changes;
    HostBus main(row.mainChannels), key(row.keyChannels), out(row.outputChannels);
    const int arrangedOut = arrangedChannels(row.main);
    for (int block = 0; block < kBlocks && run.ok; ++block)
    {
        for (int c = 0; c < row.mainChannels; ++c)
            for (int i = 0; i < kBlock; ++i)
                main.channels[c][i] = trackSample(row, c, block * kBlock + i);
        for (int c = 0; c < row.keyChannels; ++c)
            for (int i = 0; i < kBlock; ++i)
                key.channels[c][i] = keySample(row, c, block * kBlock + i, true);
        for (int c = 0; c < row.outputChannels; ++c)
            std::fill(out.channels[c].begin(), out.channels[c].end(), kStaleOutput);
        if (block == 0 && keyed(row))
            changes.set(static_cast<Vst::ParamID>(sourceId), 1.0);
        else
            changes.clear();

        Vst::AudioBusBuffers inputBuses[] = {main.buffers(), key.buffers()};
        Vst::AudioBusBuffers outputBus = out.buffers();
        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = kBlock;
        data.numInputs = 2;
        data.numOutputs = 1;
        data.inputs = inputBuses;
        data.outputs = &outputBus;
        data.inputParameterChanges = &changes;
        if (audio->process(data) != kResultOk)
            return fail("process() failed in block " + std::to_string(block));
        if (!main.guardsUntouched() || !key.guardsUntouched() || !out.guardsUntouched())
            return fail("a channel past the ones passed was written in block " + std::to_string(block));
        if (row.outputChannels > 0)
            run.output.insert(run.output.end(), out.channels[0].begin(), out.channels[0].end());
        for (int c = arrangedOut; c < row.outputChannels; ++c)
            run.extraOutput.insert(run.extraOutput.end(), out.channels[c].begin(), out.channels[c].end());
    }
    audio->setProcessing(false);
    component->setActive(false);
    return run;
}

// The level of the second half, where the detector has settled.
double rmsOfSettled(const std::vector<float>& samples)
{
    double sum = 0.0;
    const std::size_t from = samples.size() / 2;
    for (std::size_t i = from; i < samples.size(); ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(sum / static_cast<double>(samples.size() - from));
}

// The first sample where the two differ, with both values; empty when they match.
std::string firstDifference(const std::vector<float>& got, const std::vector<float>& expected)
{
    if (got.size() != expected.size())
        return std::to_string(got.size()) + " samples, not " + std::to_string(expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        if (got[i] != expected[i])
        {
            std::ostringstream text;
            text << std::setprecision(9) << "sample " << i << " is " << got[i] << ", the engine gives "
                 << expected[i] << " (output level " << rmsOfSettled(got) << ", the engine's "
                 << rmsOfSettled(expected) << ")";
            return text.str();
        }
    return {};
}
} // namespace

class Vst3HostChannelCounts : public Vst3HostTest<testing::TestWithParam<Row>>
{
};

TEST_P(Vst3HostChannelCounts, ChannelZeroIsTheCompressedInputAndExtrasAreSilent)
{
    const auto& row = GetParam();
    HostedVst3 instance(builtModule(), &hostApplication);
    ASSERT_TRUE(instance.ok());
    const auto run = hostOutput(instance, row);
    ASSERT_TRUE(run.ok) << run.failure;

    const auto expected = engineOutput(row, true);
    if (row.outputChannels > 0)
        EXPECT_EQ(firstDifference(run.output, expected), "");
    EXPECT_GT(rmsOfSettled(expected), 0.001) << "the engine's own output is silent";
    for (const float extra : run.extraOutput)
        ASSERT_EQ(extra, 0.0f) << "an output channel past the arrangement holds something";
    if (keyed(row))
        EXPECT_LT(rmsOfSettled(expected), 0.7 * rmsOfSettled(engineOutput(row, false)))
            << "the loud key did not turn the quiet track down";
}

INSTANTIATE_TEST_SUITE_P(
    HostChannelCounts, Vst3HostChannelCounts,
    testing::Values(
        // Ardour 7.3: every bus active, and 2 channels on each whatever the arrangement.
        Row{"MonoTrackWithTwoChannelsOnEveryBus", Vst::SpeakerArr::kMono, Vst::SpeakerArr::kEmpty, true, 2, 2,
            2},
        Row{"MonoTrackKeyedByAMonoKeyWithTwoChannelsOnEveryBus", Vst::SpeakerArr::kMono,
            Vst::SpeakerArr::kMono, true, 2, 2, 2},
        Row{"StereoTrackKeyedByAMonoKeyWithTwoKeyChannels", Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kMono,
            true, 2, 2, 2},
        // Hosts that pass the arrangement's channels.
        Row{"MonoTrackWithOneChannel", Vst::SpeakerArr::kMono, Vst::SpeakerArr::kEmpty, false, 1, 0, 1},
        Row{"MonoTrackKeyedByAMonoKey", Vst::SpeakerArr::kMono, Vst::SpeakerArr::kMono, true, 1, 1, 1},
        Row{"StereoTrack", Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kEmpty, false, 2, 0, 2},
        Row{"StereoTrackKeyedByAStereoKey", Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kStereo, true, 2, 2,
            2},
        // Fewer channels than the arrangement: the ones passed are processed, the missing ones are silent.
        Row{"StereoTrackWithOneChannelOnEveryBus", Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kStereo, true,
            1, 1, 1},
        Row{"StereoTrackWithNoOutputChannel", Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kEmpty, false, 2, 0,
            0}),
    [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });
