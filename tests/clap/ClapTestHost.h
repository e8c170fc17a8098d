#pragma once

// A small CLAP host for tests: loads a module with dlopen, creates its plug-in, turns its run loop and
// records what the plug-in asks of the host. Plain C++, built on the project's own ABI declarations.

#include "wrappers/clap/ClapAbi.h"

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

class ClapModule
{
  public:
    explicit ClapModule(const std::string& path);
    ~ClapModule();
    ClapModule(const ClapModule&) = delete;
    ClapModule& operator=(const ClapModule&) = delete;

    bool loaded() const { return factory != nullptr; }
    const std::string& error() const { return loadError; }
    const clapabi::PluginEntry* entry = nullptr;
    const clapabi::PluginFactory* factory = nullptr;
    const clapabi::PluginDescriptor* descriptor(std::uint32_t index = 0) const;

  private:
    void* handle = nullptr;
    std::string loadError;
};

// Host services a test can switch off, to see how the plug-in copes without them.
struct HostOffers
{
    bool timers = true;
    bool fds = true;
    bool gui = true;
    bool paramsLatencyState = true;
    // A host whose request_callback does nothing (Qtractor 0.9.31) never calls on_main_thread.
    bool answersCallbacks = true;
    // A host that restarts the plug-in (deactivates and activates it again, on its main thread) whenever it
    // is asked for a restart or told that the latency changed, as Qtractor 0.9.31 does.
    bool restartsOnRequest = false;
    const char* name = "SOLK test host";
};

// A host whose get_extension answers nothing, as a host makes a throwaway instance to read its ports and
// parameters.
constexpr HostOffers kNoExtensions{false, false, false, false};

class ClapTestHost
{
  public:
    explicit ClapTestHost(HostOffers offers = {});
    ClapTestHost(const ClapTestHost&) = delete;
    ClapTestHost& operator=(const ClapTestHost&) = delete;

    const clapabi::Host* record() const { return &host; }

    // Runs the host's main-thread duties for about the given time: due timers, ready descriptors and
    // requested callbacks, for the plug-in that is attached.
    void pump(int milliseconds);
    void attach(const clapabi::Plugin* p) { plugin = p; }

    // Activates the attached plug-in as the host does, and keeps the rate and sizes for a restart.
    bool activate(double sampleRate, std::uint32_t minFrames, std::uint32_t maxFrames);
    void deactivate();
    bool pluginActive() const { return active; }
    // The host's latency.changed.
    static void latencyChanged(const clapabi::Host* h);

    int restartRequests = 0;
    int latencyChanges = 0;
    int restarts = 0; // done by a host that restarts on request
    int flushRequests = 0;
    int callbackRequests = 0;
    int resizeRequests = 0;
    int markDirtyCalls = 0;
    int markDirtyCallsOffMainThread = 0;
    const std::thread::id mainThread = std::this_thread::get_id(); // the thread that made the host
    std::map<clapabi::Id, std::uint32_t> timers;                   // id to period
    std::map<int, std::uint32_t> fds;

  private:
    static ClapTestHost& self(const clapabi::Host* h) { return *static_cast<ClapTestHost*>(h->hostData); }
    static const void* extension(const clapabi::Host* h, const char* id);
    void askedToRestart();
    void restartIfAsked();

    HostOffers offers;
    clapabi::Host host{};
    const clapabi::Plugin* plugin = nullptr;
    bool active = false;
    bool restartDue = false;
    double activeRate = 0.0;
    std::uint32_t activeMinFrames = 0, activeMaxFrames = 0;
};

// Runs the main-thread duties of several hosts in one process in turn, as one main thread does.
void pumpTogether(const std::vector<ClapTestHost*>& hosts, int milliseconds);

// Events in the host's input list, in time order as the test adds them.
class EventList
{
  public:
    EventList();
    void paramValue(clapabi::Id id, double value, std::uint32_t time = 0);
    void midi(std::uint8_t status, std::uint8_t data1, std::uint8_t data2, std::uint32_t time = 0);
    const clapabi::InputEvents* input() const { return &in; }

  private:
    std::vector<std::vector<std::uint8_t>> events;
    clapabi::InputEvents in{};
};

// Copies of the events a plug-in pushes.
class EventSink
{
  public:
    EventSink();
    const clapabi::OutputEvents* output() const { return &out; }

    struct Event
    {
        std::uint16_t type;
        clapabi::Id paramId;
        double value;

        bool operator==(const Event& other) const
        {
            return type == other.type && paramId == other.paramId && value == other.value;
        }
        friend std::ostream& operator<<(std::ostream& os, const Event& e)
        {
            return os << "{type " << e.type << ", id " << e.paramId << ", " << e.value << "}";
        }
    };
    std::vector<Event> events;
    std::size_t capacity = SIZE_MAX; // a host queue that is full refuses further events

  private:
    clapabi::OutputEvents out{};
};

// Audio blocks in the host's own buffers: one main stereo input and output and an optional sidechain.
struct AudioBlock
{
    AudioBlock(std::uint32_t frames, std::uint32_t mainChannels, std::uint32_t sidechainChannels);
    clapabi::Process process(const clapabi::InputEvents* in, const clapabi::OutputEvents* out);

    std::uint32_t frames;
    std::vector<std::vector<float>> inputs, sidechain, outputs;

  private:
    std::vector<float*> inputPointers, sidechainPointers, outputPointers;
    clapabi::AudioBuffer inputBuffers[2]{};
    clapabi::AudioBuffer outputBuffer{};
    std::int64_t steadyTime = 0;
};

template <typename Extension> const Extension* extensionOf(const clapabi::Plugin* plugin, const char* id)
{
    return static_cast<const Extension*>(plugin->getExtension(plugin, id));
}
