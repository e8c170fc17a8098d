#include "wrappers/clap/ClapPlugin.h"

#include "wrappers/clap/ClapEventLoop.h"
#include "wrappers/clap/ClapExtensions.h"
#include "wrappers/clap/ClapHostRestarts.h"
#include "wrappers/clap/ClapHostText.h"
#include "wrappers/clap/ClapStateStreams.h"

#include "processor/HostStateTarget.h"
#include "services/HostName.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <cstring>
#include <utility>

namespace solkclap
{
namespace
{
constexpr std::uint32_t kRunLoopTimerMs = 10;

int midiMessageLength(std::uint8_t status)
{
    if (status < 0x80 || status >= 0xF0)
        return 0; // running status and system messages are not passed on
    const auto kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 2 : 3;
}

// The ports offer no 64-bit samples: a port with channels but only 64-bit data is refused.
bool offersOnly64Bits(const clapabi::AudioBuffer* buffers, std::uint32_t count)
{
    for (std::uint32_t port = 0; buffers != nullptr && port < count; ++port)
        if (buffers[port].channelCount > 0 && buffers[port].data32 == nullptr &&
            buffers[port].data64 != nullptr)
            return true;
    return false;
}

// Marks the thread inside process() or flush(), whose changes go out at the end of the call, for the length
// of the call only: a host may process on its main thread, and changes made there later need a flush request.
class HostEventCall
{
  public:
    explicit HostEventCall(std::atomic<std::thread::id>& callingThread) : thread(callingThread)
    {
        thread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    }
    ~HostEventCall() { thread.store(std::thread::id{}, std::memory_order_relaxed); }
    HostEventCall(const HostEventCall&) = delete;
    HostEventCall& operator=(const HostEventCall&) = delete;

  private:
    std::atomic<std::thread::id>& thread;
};

template <typename Event> Event makeEvent(clapabi::EventType type)
{
    Event event{};
    event.header.size = sizeof(Event);
    event.header.time = 0;
    event.header.spaceId = clapabi::coreEventSpace;
    event.header.type = type;
    event.header.flags = 0;
    return event;
}
} // namespace

ClapPlugin::ClapPlugin(const clapabi::PluginDescriptor& descriptor, const clapabi::Host& h,
                       ProcessorFactory factory)
    : host(h), makeProcessor(std::move(factory))
{
    record.desc = &descriptor;
    record.pluginData = this;
    bindPluginRecord(record);
}

ClapPlugin::ClapPlugin(const clapabi::PluginDescriptor& descriptor, const clapabi::Host& h,
                       std::unique_ptr<juce::AudioProcessor> existing)
    : ClapPlugin(descriptor, h,
                 [held = std::make_shared<std::unique_ptr<juce::AudioProcessor>>(std::move(existing))]
                 { return std::move(*held); })
{
}

ClapPlugin::~ClapPlugin()
{
    detachRunLoop();
    editorHost.reset();
    if (processor == nullptr)
        return;
    processor->removeListener(this);
    if (active.load())
        processor->releaseResources();
    processor.reset();
}

// The host may create the plug-in on any thread; init and everything after it run on the host's main thread.
// The framework starts here, so that its message thread is the host's main thread and never a thread that
// only created an instance.
bool ClapPlugin::init()
{
    if (holdsEventLoop)
        return false;
    mainThread = std::this_thread::get_id();
    orbel::setNameGivenByHost(hostDescription(host));
    EventLoop::acquire();
    holdsEventLoop = true;
    EventLoop::callOnMessageThread([this] { createProcessor(); });
    if (processor == nullptr)
        return false;
    hostGui = hostExtension<clapabi::HostGui>(clapabi::extGui);
    hostParams = hostExtension<clapabi::HostParams>(clapabi::extParams);
    hostLatency = hostExtension<clapabi::HostLatency>(clapabi::extLatency);
    hostState = hostExtension<clapabi::HostState>(clapabi::extState);
    restartsLoseUsersWork = restartLosesUsersWork(host);
    if (!ports->applyDefault())
        return false;
    processor->addListener(this);
    attachRunLoop();
    return true;
}

void ClapPlugin::createProcessor()
{
    auto created = makeProcessor != nullptr ? makeProcessor() : nullptr;
    if (created == nullptr)
        return;
    parameterMap = std::make_unique<ParameterMap>(*created);
    ports = std::make_unique<AudioPorts>(*created);
    editorHost = std::make_unique<EditorHost>(*created, [this](std::uint32_t width, std::uint32_t height)
                                              { requestHostResize(width, height); });
    processor = std::move(created);
    processorReady = true;
}

void ClapPlugin::attachRunLoop()
{
    hostTimers = hostExtension<clapabi::HostTimerSupport>(clapabi::extTimerSupport);
    hostFds = hostExtension<clapabi::HostPosixFdSupport>(clapabi::extPosixFdSupport);
    if (hostTimers != nullptr && (hostTimers->registerTimer == nullptr ||
                                  !hostTimers->registerTimer(&host, kRunLoopTimerMs, &timerId)))
    {
        hostTimers = nullptr;
        timerId = clapabi::invalidId;
    }
    if (hostFds != nullptr && (hostFds->registerFd == nullptr || hostFds->unregisterFd == nullptr))
        hostFds = nullptr;
    registerFds();
    driver =
        hostTimers != nullptr || hostFds != nullptr ? EventLoop::Driver::host : EventLoop::Driver::ownThread;
    EventLoop::addDriver(driver);
}

void ClapPlugin::detachRunLoop()
{
    if (hostTimers != nullptr && timerId != clapabi::invalidId && hostTimers->unregisterTimer != nullptr)
        hostTimers->unregisterTimer(&host, timerId);
    timerId = clapabi::invalidId;
    if (hostFds != nullptr)
        for (int fd : registeredFds)
            hostFds->unregisterFd(&host, fd);
    registeredFds.clear();
}

// The framework's descriptors change as it opens connections (the X display when an editor opens).
void ClapPlugin::registerFds()
{
    if (hostFds == nullptr)
        return;
    const auto current = juce::LinuxEventLoopInternal::getRegisteredFds();
    const std::set<int> wanted(current.begin(), current.end());
    for (auto it = registeredFds.begin(); it != registeredFds.end();)
    {
        if (wanted.count(*it) == 0)
        {
            hostFds->unregisterFd(&host, *it);
            it = registeredFds.erase(it);
        }
        else
            ++it;
    }
    for (int fd : wanted)
        if (registeredFds.count(fd) == 0 &&
            hostFds->registerFd(&host, fd, clapabi::fdRead | clapabi::fdError))
            registeredFds.insert(fd);
}

void ClapPlugin::onTimer()
{
    EventLoop::dispatchPending();
    registerFds();
    deliverPendingMark();
}

void ClapPlugin::onFd()
{
    EventLoop::dispatchPending();
    registerFds();
    deliverPendingMark();
}

bool ClapPlugin::activate(double sampleRate, std::uint32_t frames)
{
    if (processor == nullptr || active.load() || !(sampleRate > 0.0) || frames == 0 || frames > (1u << 20))
        return false;
    const int blockSize = static_cast<int>(frames);
    activating = true;
    processor->setRateAndBufferSizeDetails(sampleRate, blockSize);
    processor->prepareToPlay(sampleRate, blockSize);
    activating = false;
    tellHostOfNewLatency();

    maxFrames = frames;
    scratch.setSize(kMaxChannels, blockSize, false, true, false);
    midi.ensureSize(kMidiBytes);
    active = true;
    return true;
}

// The host reads the latency after each activation, so it hears of a change only while the plug-in
// activates again with a latency other than the one it read at the last activation (the processor may have
// taken the new value while it was active or inactive). The first activation has nothing to change. A host
// that would answer with a restart costing the user's work is never told: it reads the latency only on its
// own occasions (a session's load), so it may compensate an older value, which costs less than the user's work.
void ClapPlugin::tellHostOfNewLatency()
{
    const auto current = processorLatency();
    const bool readBefore = std::exchange(hostReadLatency, true);
    if (current == latencyKnownByHost.exchange(current) || !readBefore || restartsLoseUsersWork)
        return;
    if (hostLatency != nullptr && hostLatency->changed != nullptr)
        hostLatency->changed(&host);
}

void ClapPlugin::deactivate()
{
    if (!active.exchange(false))
        return;
    processor->releaseResources();
}

void ClapPlugin::reset()
{
    if (processor != nullptr)
        processor->reset();
}

clapabi::ProcessStatus ClapPlugin::process(const clapabi::Process& p)
{
    if (!active.load() || p.framesCount > maxFrames || offersOnly64Bits(p.audioInputs, p.audioInputsCount) ||
        offersOnly64Bits(p.audioOutputs, p.audioOutputsCount))
        return clapabi::processError;
    const HostEventCall call(audioThread);
    midi.clear();
    midiEventsThisBlock = 0;
    readInputEvents(p.inEvents, p.framesCount, true);
    if (p.framesCount > 0)
        processor->processBlock(bindAudio(p), midi);
    for (std::uint32_t port = 0; p.audioOutputs != nullptr && port < p.audioOutputsCount; ++port)
        p.audioOutputs[port].constantMask = 0; // the output is never marked constant
    sendQueuedChanges(p.outEvents);
    return clapabi::processContinue;
}

// The framework's buffer: the main channels processed in place in the host's output, then the sidechain
// channels copied into scratch (the processor may write to any channel it is given).
juce::AudioBuffer<float>& ClapPlugin::bindAudio(const clapabi::Process& p)
{
    const int frames = static_cast<int>(p.framesCount);
    const auto bytes = sizeof(float) * static_cast<size_t>(frames);
    auto hostChannel = [](const clapabi::AudioBuffer* buffers, std::uint32_t bufferCount, std::uint32_t port,
                          int channel) -> float*
    {
        if (buffers == nullptr || port >= bufferCount || buffers[port].data32 == nullptr ||
            static_cast<std::uint32_t>(channel) >= buffers[port].channelCount)
            return nullptr;
        return buffers[port].data32[channel];
    };

    const int mainChannels = std::min(processor->getMainBusNumOutputChannels(), kMaxChannels / 2);
    // Only the sidechain channels the host really gives: a missing one is no sidechain, not a silent one.
    const int sidechainBusChannels =
        processor->getBusCount(true) > 1
            ? std::min(processor->getChannelCountOfBus(true, 1), kMaxChannels / 2)
            : 0;
    int sidechainChannels = 0;
    while (sidechainChannels < sidechainBusChannels &&
           hostChannel(p.audioInputs, p.audioInputsCount, 1, sidechainChannels) != nullptr)
        ++sidechainChannels;
    float* channels[kMaxChannels] = {};
    int scratchChannel = 0;

    for (int c = 0; c < mainChannels; ++c)
    {
        float* out = hostChannel(p.audioOutputs, p.audioOutputsCount, 0, c);
        if (out == nullptr)
            out = scratch.getWritePointer(scratchChannel++);
        const float* in = hostChannel(p.audioInputs, p.audioInputsCount, 0, c);
        if (in == nullptr)
            std::memset(out, 0, bytes);
        else if (in != out)
            std::memmove(out, in, bytes);
        channels[c] = out;
    }
    for (int c = 0; c < sidechainChannels; ++c)
    {
        float* copy = scratch.getWritePointer(scratchChannel++);
        std::memcpy(copy, hostChannel(p.audioInputs, p.audioInputsCount, 1, c), bytes);
        channels[mainChannels + c] = copy;
    }
    // Host output channels that the processor does not write.
    for (std::uint32_t port = 0; p.audioOutputs != nullptr && port < p.audioOutputsCount; ++port)
        for (std::uint32_t c = port == 0 ? static_cast<std::uint32_t>(mainChannels) : 0;
             c < p.audioOutputs[port].channelCount; ++c)
            if (auto* out = hostChannel(p.audioOutputs, p.audioOutputsCount, port, static_cast<int>(c)))
                std::memset(out, 0, bytes);

    hostBlock.setDataToReferTo(channels, mainChannels + sidechainChannels, frames);
    return hostBlock;
}

void ClapPlugin::readInputEvents(const clapabi::InputEvents* in, std::uint32_t frames, bool withMidi)
{
    if (in == nullptr || in->size == nullptr || in->get == nullptr)
        return;
    const std::uint32_t count = in->size(in);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const auto* header = in->get(in, i);
        if (header == nullptr || header->spaceId != clapabi::coreEventSpace)
            continue;
        if (header->type == clapabi::eventParamValue && header->size >= sizeof(clapabi::ParamValueEvent))
            applyHostValue(*reinterpret_cast<const clapabi::ParamValueEvent*>(header));
        else if (withMidi && header->type == clapabi::eventMidi && header->size >= sizeof(clapabi::MidiEvent))
            addMidi(*reinterpret_cast<const clapabi::MidiEvent*>(header), frames);
    }
}

void ClapPlugin::applyHostValue(const clapabi::ParamValueEvent& event)
{
    auto* parameter = parameterMap->find(event.paramId);
    if (parameter == nullptr || !std::isfinite(event.value))
        return;
    const float normalised = parameterMap->normalisedValue(*parameter, event.value);
    if (normalised == parameter->getValue())
        return;
    // The framework tells its listeners (the parameter state's atomics among them) without sending the
    // change back to the host.
    parameterFromHost.store(parameter->getParameterIndex());
    parameter->setValue(normalised);
    parameter->sendValueChangedMessageToListeners(normalised);
    parameterFromHost.store(-1);
}

void ClapPlugin::addMidi(const clapabi::MidiEvent& event, std::uint32_t frames)
{
    const int length = midiMessageLength(event.data[0]);
    if (length == 0 || midiEventsThisBlock >= kMaxMidiEventsPerBlock)
        return;
    const auto time = static_cast<int>(std::min(event.header.time, frames > 0 ? frames - 1 : 0u));
    midi.addEvent(event.data, length, time);
    ++midiEventsThisBlock;
}

void ClapPlugin::flush(const clapabi::InputEvents* in, const clapabi::OutputEvents* out)
{
    const HostEventCall call(audioThread);
    readInputEvents(in, 0, false);
    sendQueuedChanges(out);
}

void ClapPlugin::sendQueuedChanges(const clapabi::OutputEvents* out)
{
    if (out == nullptr || out->tryPush == nullptr)
        return;
    ParameterOutbox::Change change;
    // A change the host's queue does not take stays first in line for the next call, so that no gesture
    // is left without its end.
    while (outbox.peek(change) && pushToHost(change, *out))
        outbox.dropFirst();
}

bool ClapPlugin::pushToHost(const ParameterOutbox::Change& change, const clapabi::OutputEvents& out)
{
    const auto id = parameterMap->idAt(change.index);
    if (change.kind == ParameterOutbox::Kind::value)
    {
        auto event = makeEvent<clapabi::ParamValueEvent>(clapabi::eventParamValue);
        event.paramId = id;
        event.noteId = -1;
        event.portIndex = event.channel = event.key = -1;
        auto* parameter = processor->getParameters()[change.index];
        event.value = parameterMap->plainValue(*parameter, change.normalised);
        return out.tryPush(&out, &event.header);
    }
    auto event = makeEvent<clapabi::ParamGestureEvent>(change.kind == ParameterOutbox::Kind::gestureBegin
                                                           ? clapabi::eventParamGestureBegin
                                                           : clapabi::eventParamGestureEnd);
    event.paramId = id;
    return out.tryPush(&out, &event.header);
}

void ClapPlugin::queueChange(ParameterOutbox::Kind kind, int index, float normalised)
{
    if (index < 0 || index == parameterFromHost.load())
        return;
    outbox.push({kind, index, normalised});
    // Within process() or flush() the queue goes out at the end of the call.
    if (std::this_thread::get_id() != audioThread.load(std::memory_order_relaxed) && hostParams != nullptr &&
        hostParams->requestFlush != nullptr)
        hostParams->requestFlush(&host);
}

void ClapPlugin::audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value)
{
    queueChange(ParameterOutbox::Kind::value, index, value);
}

void ClapPlugin::audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index)
{
    queueChange(ParameterOutbox::Kind::gestureBegin, index, 0.0f);
}

void ClapPlugin::audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index)
{
    queueChange(ParameterOutbox::Kind::gestureEnd, index, 0.0f);
}

void ClapPlugin::audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details)
{
    if (details.latencyChanged)
    {
        // Once active a new latency needs a restart; the activation after it tells the host. A host whose
        // restart costs the user's work reads it when it next activates the plug-in.
        if (!activating.load() && active.load() && !restartsLoseUsersWork && host.requestRestart != nullptr)
            host.requestRestart(&host);
    }
    if (details.nonParameterStateChanged)
        markSessionModified();
}

// mark_dirty is a main-thread call: made at once there; from another thread (the module's own loop) it waits
// for the next of the host's calls on its main thread. Some hosts never answer request_callback, so every
// such change asks again, and every call the host makes on its main thread (a timer, a descriptor, reading a
// parameter, the editor's size) delivers it too.
void ClapPlugin::markSessionModified()
{
    if (hostState == nullptr || hostState->markDirty == nullptr)
        return;
    if (std::this_thread::get_id() == mainThread)
    {
        markDirtyPending.store(false);
        hostState->markDirty(&host);
        return;
    }
    markDirtyPending.store(true);
    if (host.requestCallback != nullptr)
        host.requestCallback(&host);
}

void ClapPlugin::deliverPendingMark()
{
    if (markDirtyPending.exchange(false) && hostState != nullptr && hostState->markDirty != nullptr)
        hostState->markDirty(&host);
}

void ClapPlugin::onHostMainThreadCall()
{
    if (std::this_thread::get_id() == mainThread)
        deliverPendingMark();
}

// The framework's message thread is the host's main thread unless the module runs its own loop; calls the
// host allows only on its main thread then wait for on_main_thread.
void ClapPlugin::requestHostResize(std::uint32_t width, std::uint32_t height)
{
    if (hostGui == nullptr || hostGui->requestResize == nullptr || width == 0 || height == 0)
        return;
    if (std::this_thread::get_id() == mainThread)
    {
        hostGui->requestResize(&host, width, height);
        return;
    }
    pendingResize.store(static_cast<std::uint64_t>(width) << 32 | height);
    if (host.requestCallback != nullptr)
        host.requestCallback(&host);
}

void ClapPlugin::onMainThread()
{
    deliverPendingMark();
    if (const auto size = pendingResize.exchange(0); size != 0 && hostGui != nullptr)
        hostGui->requestResize(&host, static_cast<std::uint32_t>(size >> 32),
                               static_cast<std::uint32_t>(size & 0xFFFFFFFFu));
}

bool ClapPlugin::parameterValue(clapabi::Id id, double& value) const
{
    auto* parameter = parameterMap->find(id);
    if (parameter == nullptr)
        return false;
    value = parameterMap->plainValue(*parameter, parameter->getValue());
    return true;
}

bool ClapPlugin::saveState(const clapabi::OutputStream& stream)
{
    juce::MemoryBlock state;
    processor->getStateInformation(state);
    return writeWholeStream(stream, state.getData(), state.getSize());
}

// The host must hear whether the state was taken: the processor's restore entry checks the blob with bounded
// work before anything parses it and answers exactly that. A processor that cannot answer gets no state.
bool ClapPlugin::loadState(const clapabi::InputStream& stream)
{
    juce::MemoryBlock state;
    if (!readWholeStream(stream, state) || state.getSize() == 0)
        return false;
    auto* target = dynamic_cast<marqen::HostStateTarget*>(processor.get());
    return target != nullptr &&
           target->restoreHostState(state.getData(), static_cast<int>(state.getSize())) ==
               marqen::hoststate::Refusal::none;
}

// CLAP lets the latency change only across deactivate and activate: while active the host hears the value
// fixed at activation, even when the processor has taken a new one and asked for a restart.
std::uint32_t ClapPlugin::latency() const
{
    return active.load() ? latencyKnownByHost.load() : processorLatency();
}

std::uint32_t ClapPlugin::processorLatency() const
{
    return static_cast<std::uint32_t>(std::max(0, processor->getLatencySamples()));
}

bool ClapPlugin::setRenderMode(std::int32_t mode)
{
    if (mode != clapabi::renderRealtime && mode != clapabi::renderOffline)
        return false;
    processor->setNonRealtime(mode == clapabi::renderOffline);
    return true;
}

} // namespace solkclap
