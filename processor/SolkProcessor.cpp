/*
 * Hosts the compressor: it owns the parameter tree, the engine and a platform helper that handles
 * programs, host state and per-block host work. The constructor keeps pointers to each parameter's
 * atomic value. Every block reads them into a snapshot, turns that into engine parameters, and
 * runs the engine on the main channels, with the sidechain when one is present. It then stores
 * meter levels and any latency change in atomics. The audio thread only records a latency change
 * in pendingLatency, and applyPendingLatency reports it later. The listen switches delta and
 * sclisten are kept apart by setListenMode.
 */
#include "processor/SolkProcessor.h"

#include "editor/AssetStore.h"
#include "editor/SolkEditor.h"
#include "engine/OversamplingLatency.h"
#include "processor/HostStateLog.h"
#include "processor/ParameterIds.h"
#include "processor/ParameterLayout.h"
#include "services/ModuleStartLog.h"

#include <cmath>

// Shared by every instance: the constructor adds one and the destructor removes one, so the
// AssetStore caches are cleared only when the last processor goes.
std::atomic<int> SolkProcessor::assetStoreUsers{0};

namespace
{
// Caps the engine at two channels, matching the mono or stereo layouts that isBusesLayoutSupported
// accepts.
constexpr int kMaxEngineChannels = 2;
// Any block whose output peak exceeds this level restarts the clip hold, which then lasts
// kClipHoldMs from that block.
constexpr float kClipThresholdDb = -0.1f;
constexpr double kClipHoldMs = 1000.0;
constexpr double kStateChangeHoldMs = 60.0;

bool isMonoOrStereo(const juce::AudioChannelSet& set)
{
    return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
}

float levelToDb(float level)
{
    // Silence and levels too small to show read as the -100 dB floor. For example, 0.5 gives about
    // -6.02 dB, while 1e-6 would give -120 and is raised to -100.
    return level > 0.0f ? std::max(20.0f * std::log10(level), -100.0f) : -100.0f;
}
} // namespace

SolkProcessor::BusesProperties SolkProcessor::solkBuses()
{
    // The third argument marks the main buses as enabled by default and the sidechain as disabled
    // until the host turns it on.
    return BusesProperties()
        .withInput("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput("Output", juce::AudioChannelSet::stereo(), true)
        .withInput("Sidechain", juce::AudioChannelSet::stereo(), false);
}

SolkProcessor::SolkProcessor()
    // The parameter tree records nothing: the framework's tree would take every value into the undo history,
    // the host's automation included. The state manager records the user's edits.
    : juce::AudioProcessor(solkBuses()), apvts(*this, nullptr, "SOLK", marqen::createParameterLayout())
{
    // The engine's request flag and meter fields start cleared before prepareToPlay first runs.
    engine.bypassRequested = 0;
    engine.lastMaxGrDb = engine.lastOutputPeak = engine.lastInputRms = 0.0f;

    // Bypass is read through AudioParameterBool::get; every other parameter is read from the raw
    // atomic value that the tree exposes.
    bypassParameter = dynamic_cast<juce::AudioParameterBool*>(apvts.getParameter(marqen::ids::bypass));
    inputValue = apvts.getRawParameterValue(marqen::ids::input);
    ratioValue = apvts.getRawParameterValue(marqen::ids::ratio);
    punchValue = apvts.getRawParameterValue(marqen::ids::punch);
    releaseValue = apvts.getRawParameterValue(marqen::ids::release);
    outputValue = apvts.getRawParameterValue(marqen::ids::output);
    mixValue = apvts.getRawParameterValue(marqen::ids::mix);
    colourValue = apvts.getRawParameterValue(marqen::ids::colour);
    autogainValue = apvts.getRawParameterValue(marqen::ids::autogain);
    schpfValue = apvts.getRawParameterValue(marqen::ids::schpf);
    scsourceValue = apvts.getRawParameterValue(marqen::ids::scsource);
    stmodeValue = apvts.getRawParameterValue(marqen::ids::stmode);
    osValue = apvts.getRawParameterValue(marqen::ids::os);
    deltaValue = apvts.getRawParameterValue(marqen::ids::delta);
    sclistenValue = apvts.getRawParameterValue(marqen::ids::sclisten);

    assetStoreUsers.fetch_add(1);
    latencyTimer.startTimer(33);
    orbel::logModuleStart(*this);
}

SolkProcessor::~SolkProcessor()
{
    latencyTimer.stopTimer();
    // fetch_sub returns the count as it was before this call, so 1 means this was the last live
    // processor.
    if (assetStoreUsers.fetch_sub(1) == 1)
        AssetStore::clearCaches();
}

bool SolkProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto mainOut = layouts.getMainOutputChannelSet();
    // The main input must match the main output, and both must be mono or stereo, so mono in with
    // stereo out is refused.
    if (!isMonoOrStereo(mainOut) || layouts.getMainInputChannelSet() != mainOut)
        return false;
    // The sidechain may be disabled, mono or stereo, whatever the main layout: a stereo main bus
    // with a mono sidechain is accepted.
    if (layouts.inputBuses.size() > 1)
    {
        const auto& sidechain = layouts.inputBuses.getReference(1);
        return sidechain.isDisabled() || isMonoOrStereo(sidechain);
    }
    return true;
}

marqen::ParameterSnapshot SolkProcessor::makeParameterSnapshot() const
{
    marqen::RawParameterValues raw{};
    // Each value is loaded once, so the rest of the block works from these copies instead of the
    // live atomics.
    raw.input = inputValue->load();
    raw.ratio = ratioValue->load();
    raw.punch = punchValue->load();
    raw.release = releaseValue->load();
    raw.output = outputValue->load();
    raw.mix = mixValue->load();
    raw.colour = colourValue->load();
    raw.autogain = autogainValue->load();
    raw.schpf = schpfValue->load();
    raw.scsource = scsourceValue->load();
    raw.stmode = stmodeValue->load();
    raw.os = osValue->load();
    raw.bypass = bypassParameter->get() ? 1.0f : 0.0f;
    raw.delta = deltaValue->load();
    raw.sclisten = sclistenValue->load();
    return marqen::decodeSnapshot(raw);
}

void SolkProcessor::prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const auto snapshot = makeParameterSnapshot();
    // A block size of 0 from the host is raised to 1.
    engine.prepare(sampleRate, std::max(1, maximumExpectedSamplesPerBlock));
    engine.bypassRequested = snapshot.bypass ? 1 : 0;
    engine.setParameters(marqen::makeDspParams(snapshot));
    engine.lastMaxGrDb = engine.lastOutputPeak = engine.lastInputRms = 0.0f;

    // The latency is reported directly here. Clearing pendingLatency afterwards stops an older
    // value queued by the audio thread from replacing it.
    reportLatency(solk::oversamplingLatency(engine.getOversamplingFactor()));

    pendingLatency.exchange(-1);
    // The meters restart at no gain reduction and at levelToDb's -100 dB floor.
    grDb.exchange(0.0f);
    outputDb.exchange(-100.0f);
    inputDb.exchange(-100.0f);
}

void SolkProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    platform.onAudioBlock(buffer, midi, false);
    // The bypassed path runs the same engine step with bypass forced on, but it skips the
    // state-change fade.
    runEngineBlock(buffer, false);
    platform.applyStateChangeFade(buffer, solk::oversamplingLatency(engine.getOversamplingFactor()),
                                  kStateChangeHoldMs);
}

void SolkProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    platform.onAudioBlock(buffer, midi, true);
    runEngineBlock(buffer, true);
}

void SolkProcessor::runEngineBlock(juce::AudioBuffer<float>& buffer, bool forceBypass)
{
    const auto snapshot = makeParameterSnapshot();
    // The engine bypasses when either the bypass parameter or the host asks for it.
    engine.bypassRequested = (snapshot.bypass || forceBypass) ? 1 : 0;
    engine.setParameters(marqen::makeDspParams(snapshot));

    const auto* mainOutput = getBus(false, 0);
    const int busChannels = mainOutput != nullptr ? mainOutput->getNumberOfChannels() : 0;
    // The smallest of the main output bus, the buffer and the two-channel cap wins, so a 4-channel
    // buffer on a stereo bus has 2 channels processed.
    const int numChannels = std::min({busChannels, buffer.getNumChannels(), kMaxEngineChannels});
    const int numSamples = buffer.getNumSamples();
    if (numChannels <= 0 || numSamples <= 0)
        return;
    float* const* writePointers = buffer.getArrayOfWritePointers();

    const float* sidechain[kMaxEngineChannels] = {};
    int sidechainChannels = 0;
    if (getBusCount(true) >= 2)
    {
        const auto* sidechainBus = getBus(true, 1);
        if (sidechainBus != nullptr && sidechainBus->getCurrentLayout().size() > 0 &&
            sidechainBus->getNumberOfChannels() > 0)
        {
            // Sidechain channels follow the main input's channels in the buffer. With a stereo
            // main bus and a stereo sidechain, the sidechain is read from buffer channels 2 and 3,
            // and never past the channels the buffer has.
            const int first = getBus(true, 0) != nullptr ? getBus(true, 0)->getNumberOfChannels() : 0;
            sidechainChannels =
                std::min(sidechainBus->getNumberOfChannels(), buffer.getNumChannels() - first);
            for (int c = 0; c < std::min(sidechainChannels, kMaxEngineChannels); ++c)
                sidechain[c] = buffer.getReadPointer(first + c);
        }
    }

    // The engine gets a null sidechain when no channels were found, and the channel count passed
    // is kept between 0 and 2.
    engine.processBlock(writePointers, numChannels, numSamples, sidechainChannels > 0 ? sidechain : nullptr,
                        std::max(0, std::min(sidechainChannels, kMaxEngineChannels)));

    const int latency = solk::oversamplingLatency(engine.getOversamplingFactor());
    // A value is queued when it differs from the reported latency, or when one is already waiting,
    // so the newest value always wins. Example: with 0 reported, a block at N queues N, and a
    // later block at 0 queues 0, so the pending report then changes nothing.
    if (latency != reportedLatency.load(std::memory_order_relaxed) ||
        pendingLatency.load(std::memory_order_relaxed) >= 0)
        pendingLatency.store(latency, std::memory_order_relaxed);

    publishMeters();
}

void SolkProcessor::publishMeters()
{
    // Relaxed stores: each meter value stands alone, and a reader may see values from different
    // blocks.
    const float output = levelToDb(engine.lastOutputPeak);
    grDb.store(engine.lastMaxGrDb, std::memory_order_relaxed);
    outputDb.store(output, std::memory_order_relaxed);
    inputDb.store(levelToDb(engine.lastInputRms), std::memory_order_relaxed);
    // clipHoldUntilMs holds an absolute time on the millisecond counter, not a duration.
    if (output > kClipThresholdDb)
        clipHoldUntilMs.store(juce::Time::getMillisecondCounterHiRes() + kClipHoldMs,
                              std::memory_order_relaxed);
}

void SolkProcessor::reportLatency(int samples)
{
    // Nothing is done when the host already has this latency. Otherwise reportedLatency is
    // updated, since runEngineBlock compares against it.
    if (samples == getLatencySamples())
        return;
    reportedLatency.store(samples);
    setLatencySamples(samples);
}

void SolkProcessor::applyPendingLatency()
{
    // exchange reads and clears in one step, so a value the audio thread stores at that moment is
    // either taken now or left for the next call.
    const int pending = pendingLatency.exchange(-1);
    if (pending >= 0)
        reportLatency(pending);
}

void SolkProcessor::setSwitchParameter(const juce::String& parameterID, bool on)
{
    auto* parameter = apvts.getParameter(parameterID);
    // A value of 0.5 or above counts as on. An unknown ID, or a switch already in the requested
    // state, raises no gesture.
    if (parameter == nullptr || (parameter->getValue() >= 0.5f) == on)
        return;
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost(on ? 1.0f : 0.0f);
    parameter->endChangeGesture();
}

void SolkProcessor::setListenMode(const juce::String& parameterID, bool on)
{
    // Turning one listen mode on first turns the other off; any ID other than delta turns delta
    // off. Turning a mode off touches only that mode.
    if (on)
        setSwitchParameter(parameterID == marqen::ids::delta ? marqen::ids::sclisten : marqen::ids::delta,
                           false);
    setSwitchParameter(parameterID, on);
}

void SolkProcessor::clearListenModes()
{
    setSwitchParameter(marqen::ids::delta, false);
    setSwitchParameter(marqen::ids::sclisten, false);
}

juce::AudioProcessorEditor* SolkProcessor::createEditor()
{
    // Each call makes a new editor, which the caller then owns.
    return new SolkEditor(*this);
}

int SolkProcessor::getNumPrograms()
{
    return platform.getNumPrograms();
}

int SolkProcessor::getCurrentProgram()
{
    return platform.getCurrentProgram();
}

void SolkProcessor::setCurrentProgram(int index)
{
    platform.setCurrentProgram(index);
}

const juce::String SolkProcessor::getProgramName(int index)
{
    return platform.getProgramName(index);
}

void SolkProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    platform.saveState(destData);
}

void SolkProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    restoreHostState(data, sizeInBytes);
}

marqen::hoststate::Refusal SolkProcessor::restoreHostState(const void* data, int sizeInBytes)
{
    // A refused state is logged with its size and returned, so callers other than
    // setStateInformation can act on it; setStateInformation ignores it.
    const auto refusal = platform.restoreState(data, sizeInBytes);
    if (refusal != marqen::hoststate::Refusal::none)
        marqen::logRefusedHostState(refusal, sizeInBytes);
    return refusal;
}

// The framework's factory function, which creates each plug-in instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new SolkProcessor();
}
