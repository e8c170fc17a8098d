/*
 * Implements a test host for CLAP plug-ins. ClapModule loads a plug-in library and its factory.
 * ClapTestHost fills in the host struct, offers the extensions a test picks and counts each
 * request a plug-in makes. Its pump stands in for a main loop that polls registered descriptors,
 * fires timers, answers main-thread callbacks and performs due restarts. EventList and EventSink
 * give the plug-in event queues kept in memory, and AudioBlock builds the process struct over
 * buffers it owns. Each callback finds its owner through a pointer to this, so a host or list must
 * stay where it was built.
 */
#include "ClapTestHost.h"

#include <dlfcn.h>
#include <poll.h>

#include <chrono>
#include <cstring>
#include <thread>

ClapModule::ClapModule(const std::string& path)
{
    // RTLD_NOW resolves every symbol at load, so a missing one fails here; RTLD_LOCAL keeps each
    // plug-in's symbols apart.
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        loadError = dlerror();
        return;
    }
    entry = static_cast<const clapabi::PluginEntry*>(dlsym(handle, "clap_entry"));
    // entry is reset on failure, so the destructor never calls deinit for an entry whose init
    // failed.
    if (entry == nullptr || !entry->init(path.c_str()))
    {
        loadError = "no clap_entry, or its init failed";
        entry = nullptr;
        return;
    }
    factory = static_cast<const clapabi::PluginFactory*>(entry->getFactory(clapabi::pluginFactoryId));
    if (factory == nullptr)
        loadError = "no plug-in factory";
}

ClapModule::~ClapModule()
{
    // deinit runs before dlclose, since its code lives in the library.
    if (entry != nullptr)
        entry->deinit();
    if (handle != nullptr)
        dlclose(handle);
}

const clapabi::PluginDescriptor* ClapModule::descriptor(std::uint32_t index) const
{
    // Without a factory every index gives null.
    return factory != nullptr ? factory->getPluginDescriptor(factory, index) : nullptr;
}

namespace
{
// Rescan and clear are ignored; only flush requests are counted.
const clapabi::HostParams hostParams{
    [](const clapabi::Host*, std::uint32_t) {},
    [](const clapabi::Host*, clapabi::Id, std::uint32_t) {},
    [](const clapabi::Host* h) { ++static_cast<ClapTestHost*>(h->hostData)->flushRequests; },
};

const clapabi::HostLatency hostLatency{
    [](const clapabi::Host* h) { ClapTestHost::latencyChanged(h); },
};

const clapabi::HostState hostState{
    [](const clapabi::Host* h)
    {
        auto& host = *static_cast<ClapTestHost*>(h->hostData);
        ++host.markDirtyCalls;
        if (std::this_thread::get_id() != host.mainThread)
            ++host.markDirtyCallsOffMainThread;
    },
};

const clapabi::HostGui hostGui{
    [](const clapabi::Host*) {},
    [](const clapabi::Host* h, std::uint32_t, std::uint32_t)
    {
        ++static_cast<ClapTestHost*>(h->hostData)->resizeRequests;
        return true;
    },
    [](const clapabi::Host*) { return true; },
    [](const clapabi::Host*) { return true; },
    [](const clapabi::Host*, bool) {},
};

const clapabi::HostTimerSupport hostTimers{
    [](const clapabi::Host* h, std::uint32_t period, clapabi::Id* id)
    {
        auto& host = *static_cast<ClapTestHost*>(h->hostData);
        // One counter serves every host in the process, so no two timers share an id; the first is
        // 1.
        static clapabi::Id next = 1;
        *id = next++;
        // The period is kept, but pump fires every timer on each pass whatever its period.
        host.timers[*id] = period;
        return true;
    },
    [](const clapabi::Host* h, clapabi::Id id)
    { return static_cast<ClapTestHost*>(h->hostData)->timers.erase(id) == 1; },
};

const clapabi::HostPosixFdSupport hostFds{
    [](const clapabi::Host* h, int fd, std::uint32_t flags)
    {
        // Register and modify both store the flags given.
        static_cast<ClapTestHost*>(h->hostData)->fds[fd] = flags;
        return true;
    },
    [](const clapabi::Host* h, int fd, std::uint32_t flags)
    {
        static_cast<ClapTestHost*>(h->hostData)->fds[fd] = flags;
        return true;
    },
    [](const clapabi::Host* h, int fd)
    { return static_cast<ClapTestHost*>(h->hostData)->fds.erase(fd) == 1; },
};
} // namespace

ClapTestHost::ClapTestHost(HostOffers o) : offers(o)
{
    host.clapVersion = clapabi::version;
    host.hostData = this;
    host.name = offers.name;
    host.vendor = "Orbel DSP";
    host.url = "";
    host.version = "1.0";
    host.getExtension = extension;
    host.requestRestart = [](const clapabi::Host* h)
    {
        ++self(h).restartRequests;
        // requestRestart and a latency change both count, and both lead to a restart only when
        // offers.restartsOnRequest is set.
        self(h).askedToRestart();
    };
    host.requestProcess = [](const clapabi::Host*) {};
    // Only counted here; pump answers it with onMainThread.
    host.requestCallback = [](const clapabi::Host* h) { ++self(h).callbackRequests; };
}

const void* ClapTestHost::extension(const clapabi::Host* h, const char* id)
{
    // Params, latency and state come as one group behind one flag; each other extension has its
    // own.
    const auto& offers = self(h).offers;
    if (offers.paramsLatencyState && std::strcmp(id, clapabi::extParams) == 0)
        return &hostParams;
    if (offers.paramsLatencyState && std::strcmp(id, clapabi::extLatency) == 0)
        return &hostLatency;
    if (offers.paramsLatencyState && std::strcmp(id, clapabi::extState) == 0)
        return &hostState;
    if (offers.gui && std::strcmp(id, clapabi::extGui) == 0)
        return &hostGui;
    if (offers.timers && std::strcmp(id, clapabi::extTimerSupport) == 0)
        return &hostTimers;
    if (offers.fds && std::strcmp(id, clapabi::extPosixFdSupport) == 0)
        return &hostFds;
    return nullptr;
}

void ClapTestHost::latencyChanged(const clapabi::Host* h)
{
    ++self(h).latencyChanges;
    self(h).askedToRestart();
}

void ClapTestHost::askedToRestart()
{
    // Only marks the restart; pump performs it, after the plug-in's call has returned.
    if (offers.restartsOnRequest)
        restartDue = true;
}

// The restart comes from the host's main loop, after the call that asked for it has returned.
void ClapTestHost::restartIfAsked()
{
    // With no plug-in set the request stays due.
    if (!restartDue || plugin == nullptr)
        return;
    restartDue = false;
    ++restarts;
    // An inactive plug-in's restart only counts; there is nothing to deactivate.
    if (!active)
        return;
    deactivate();
    // Uses the sample rate and frame counts of the last activation.
    activate(activeRate, activeMinFrames, activeMaxFrames);
}

bool ClapTestHost::activate(double sampleRate, std::uint32_t minFrames, std::uint32_t maxFrames)
{
    // Kept before the call so restartIfAsked can repeat it.
    activeRate = sampleRate;
    activeMinFrames = minFrames;
    activeMaxFrames = maxFrames;
    active = plugin->activate(plugin, sampleRate, minFrames, maxFrames);
    return active;
}

void ClapTestHost::deactivate()
{
    // The plug-in is deactivated only when active, so a second call does nothing to it.
    if (active)
        plugin->deactivate(plugin);
    active = false;
}

void ClapTestHost::pump(int milliseconds)
{
    // With 0 milliseconds the loop still makes one pass, which pumpTogether relies on.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    const auto* timerSupport =
        plugin != nullptr ? extensionOf<clapabi::PluginTimerSupport>(plugin, clapabi::extTimerSupport)
                          : nullptr;
    const auto* fdSupport =
        plugin != nullptr ? extensionOf<clapabi::PluginPosixFdSupport>(plugin, clapabi::extPosixFdSupport)
                          : nullptr;
    do
    {
        std::vector<pollfd> ready;
        // Every registered descriptor is polled for reading only, whatever flags the plug-in gave.
        for (const auto& [fd, flags] : fds)
            ready.push_back({fd, POLLIN, 0});
        // Waits up to 5 ms for any descriptor to be ready.
        poll(ready.data(), ready.size(), 5);
        for (const auto& p : ready)
            if (p.revents != 0 && fdSupport != nullptr)
                fdSupport->onFd(plugin, p.fd, clapabi::fdRead);
        if (timerSupport != nullptr)
            for (const auto& [id, period] : std::map<clapabi::Id, std::uint32_t>(timers))
                timerSupport->onTimer(plugin, id);
        if (plugin != nullptr && callbackRequests > 0 && offers.answersCallbacks)
        {
            // Cleared before onMainThread, so a request made during it is kept for the next pass.
            callbackRequests = 0;
            plugin->onMainThread(plugin);
        }
        restartIfAsked();
        // A pass with no descriptors sleeps a further 5 ms.
        if (ready.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < end);
}

void pumpTogether(const std::vector<ClapTestHost*>& hosts, int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // Each host gets one pass in turn until the time is up.
    do
        for (auto* host : hosts)
            host->pump(0);
    while (std::chrono::steady_clock::now() < end);
}

EventList::EventList()
{
    // ctx points at this list, so the callbacks read its current events.
    in.ctx = this;
    in.size = [](const clapabi::InputEvents* list)
    { return static_cast<std::uint32_t>(static_cast<EventList*>(list->ctx)->events.size()); };
    in.get = [](const clapabi::InputEvents* list, std::uint32_t index)
    {
        const auto& stored = static_cast<EventList*>(list->ctx)->events;
        // An index past the end gives null.
        return index < stored.size() ? reinterpret_cast<const clapabi::EventHeader*>(stored[index].data())
                                     : nullptr;
    };
}

void EventList::paramValue(clapabi::Id id, double value, std::uint32_t time)
{
    clapabi::ParamValueEvent event{};
    // The header holds the event's size, its time within the block, the core space, the type and
    // no flags.
    event.header = {sizeof(event), time, clapabi::coreEventSpace, clapabi::eventParamValue, 0};
    event.paramId = id;
    // -1 leaves note, port, channel and key unspecified, so the value applies to the parameter as
    // a whole.
    event.noteId = -1;
    event.portIndex = event.channel = event.key = -1;
    event.value = value;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&event);
    // Stored as raw bytes, so events of different types share one list; get hands back the header
    // at the start of each.
    events.emplace_back(bytes, bytes + sizeof(event));
}

void EventList::midi(std::uint8_t status, std::uint8_t data1, std::uint8_t data2, std::uint32_t time)
{
    clapabi::MidiEvent event{};
    event.header = {sizeof(event), time, clapabi::coreEventSpace, clapabi::eventMidi, 0};
    event.portIndex = 0;
    event.data[0] = status;
    event.data[1] = data1;
    event.data[2] = data2;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&event);
    events.emplace_back(bytes, bytes + sizeof(event));
}

EventSink::EventSink()
{
    out.ctx = this;
    out.tryPush = [](const clapabi::OutputEvents* list, const clapabi::EventHeader* header)
    {
        auto& sink = *static_cast<EventSink*>(list->ctx);
        // capacity lets a test fill the queue; tryPush then returns false, as a full host queue
        // would.
        if (sink.events.size() >= sink.capacity)
            return false;
        // Events of other types are recorded by type alone.
        Event event{header->type, clapabi::invalidId, 0.0};
        if (header->type == clapabi::eventParamValue)
        {
            const auto* value = reinterpret_cast<const clapabi::ParamValueEvent*>(header);
            event.paramId = value->paramId;
            event.value = value->value;
        }
        else if (header->type == clapabi::eventParamGestureBegin ||
                 header->type == clapabi::eventParamGestureEnd)
            event.paramId = reinterpret_cast<const clapabi::ParamGestureEvent*>(header)->paramId;
        sink.events.push_back(event);
        return true;
    };
}

// Every channel starts as n zero samples.
AudioBlock::AudioBlock(std::uint32_t n, std::uint32_t mainChannels, std::uint32_t sidechainChannels)
    : frames(n), inputs(mainChannels, std::vector<float>(n)),
      sidechain(sidechainChannels, std::vector<float>(n)), outputs(mainChannels, std::vector<float>(n))
{
}

clapabi::Process AudioBlock::process(const clapabi::InputEvents* in, const clapabi::OutputEvents* out)
{
    // The pointer lists are rebuilt on each call, so they follow the buffers' current storage.
    auto pointers = [](std::vector<std::vector<float>>& channels, std::vector<float*>& into)
    {
        into.clear();
        for (auto& c : channels)
            into.push_back(c.data());
    };
    pointers(inputs, inputPointers);
    pointers(sidechain, sidechainPointers);
    pointers(outputs, outputPointers);
    // Input 0 is the main input and input 1 the sidechain; both are filled, but with no sidechain
    // channels only the first is counted.
    inputBuffers[0] = {inputPointers.data(), nullptr, static_cast<std::uint32_t>(inputs.size()), 0, 0};
    inputBuffers[1] = {sidechainPointers.data(), nullptr, static_cast<std::uint32_t>(sidechain.size()), 0, 0};
    outputBuffer = {outputPointers.data(), nullptr, static_cast<std::uint32_t>(outputs.size()), 0, 0};

    clapabi::Process p{};
    p.steadyTime = steadyTime;
    // Each call's steadyTime is the previous one plus frames: with 256 frames, calls are 256
    // apart.
    steadyTime += frames;
    p.framesCount = frames;
    // No transport is given.
    p.transport = nullptr;
    p.audioInputs = inputBuffers;
    p.audioInputsCount = sidechain.empty() ? 1 : 2;
    p.audioOutputs = &outputBuffer;
    p.audioOutputsCount = 1;
    p.inEvents = in;
    p.outEvents = out;
    // The struct points into this block's members, so it holds only while the block lives and
    // until process is called again.
    return p;
}
