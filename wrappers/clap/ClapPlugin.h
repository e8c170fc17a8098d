#pragma once

#include "wrappers/clap/ClapAbi.h"
#include "wrappers/clap/ClapAudioPorts.h"
#include "wrappers/clap/ClapEditor.h"
#include "wrappers/clap/ClapEventLoop.h"
#include "wrappers/clap/ClapParameterOutbox.h"
#include "wrappers/clap/ClapParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <thread>

namespace solkclap
{

// One CLAP plug-in instance around the framework's audio processor, which it owns. The host reaches it
// through the clapabi::Plugin record and the extension tables (ClapExtensions.cpp).
class ClapPlugin final : private juce::AudioProcessorListener
{
  public:
    // Called on the message thread by init().
    using ProcessorFactory = std::function<std::unique_ptr<juce::AudioProcessor>()>;

    // Touches nothing of the framework: the host may create an instance on any thread.
    ClapPlugin(const clapabi::PluginDescriptor& descriptor, const clapabi::Host& host,
               ProcessorFactory makeProcessor);
    // Wraps a processor that exists already; init() still binds the message loop.
    ClapPlugin(const clapabi::PluginDescriptor& descriptor, const clapabi::Host& host,
               std::unique_ptr<juce::AudioProcessor> existing);
    ~ClapPlugin() override;

    static ClapPlugin& from(const clapabi::Plugin* plugin)
    {
        return *static_cast<ClapPlugin*>(plugin->pluginData);
    }
    const clapabi::Plugin* clapPlugin() const { return &record; }

    // Core
    bool init();
    // After init() was called, destroying the instance must release the framework's message loop.
    bool holdsMessageLoop() const { return holdsEventLoop; }
    EventLoop::Driver loopDriver() const { return driver; }
    // The processor exists from init() on; the extensions are offered from then on.
    bool isInitialised() const { return processorReady.load(); }
    bool activate(double sampleRate, std::uint32_t maxFrames);
    void deactivate();
    void reset();
    clapabi::ProcessStatus process(const clapabi::Process& process);
    void onMainThread();

    // Extensions
    AudioPorts& audioPorts() { return *ports; }
    const ParameterMap& parameters() const { return *parameterMap; }
    bool parameterValue(clapabi::Id id, double& value) const;
    void flush(const clapabi::InputEvents* in, const clapabi::OutputEvents* out);
    bool saveState(const clapabi::OutputStream& stream);
    bool loadState(const clapabi::InputStream& stream);
    std::uint32_t latency() const;
    bool setRenderMode(std::int32_t mode);
    EditorHost& editor() { return *editorHost; }
    void onTimer();
    void onFd();
    // Any call of the host's on its main thread: what waits to be told there is told first.
    void onHostMainThreadCall();
    bool isActive() const { return active.load(); }

  private:
    // The audio thread's view of one host block, built without allocating.
    static constexpr int kMaxChannels = 8;
    static constexpr int kMidiBytes = 16 * 1024;
    static constexpr int kMaxMidiEventsPerBlock = kMidiBytes / 16;

    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override;
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override;
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override;

    void createProcessor();
    void queueChange(ParameterOutbox::Kind kind, int index, float normalised);
    void readInputEvents(const clapabi::InputEvents* in, std::uint32_t frames, bool withMidi);
    void applyHostValue(const clapabi::ParamValueEvent& event);
    void addMidi(const clapabi::MidiEvent& event, std::uint32_t frames);
    void sendQueuedChanges(const clapabi::OutputEvents* out);
    bool pushToHost(const ParameterOutbox::Change& change, const clapabi::OutputEvents& out);
    juce::AudioBuffer<float>& bindAudio(const clapabi::Process& process);
    void tellHostOfNewLatency();
    std::uint32_t processorLatency() const;
    void requestHostResize(std::uint32_t width, std::uint32_t height);
    void markSessionModified();
    void deliverPendingMark();
    void attachRunLoop();
    void detachRunLoop();
    void registerFds();

    template <typename Extension> const Extension* hostExtension(const char* id) const
    {
        return host.getExtension != nullptr ? static_cast<const Extension*>(host.getExtension(&host, id))
                                            : nullptr;
    }

    clapabi::Plugin record{};
    const clapabi::Host& host;
    ProcessorFactory makeProcessor;
    bool holdsEventLoop = false;
    EventLoop::Driver driver = EventLoop::Driver::none;
    std::unique_ptr<juce::AudioProcessor> processor;
    std::atomic<bool> processorReady{false}; // get_extension may ask on any thread
    std::unique_ptr<ParameterMap> parameterMap;
    std::unique_ptr<AudioPorts> ports;
    std::unique_ptr<EditorHost> editorHost;
    ParameterOutbox outbox;

    std::thread::id mainThread; // the thread that called init(), the host's main thread
    const clapabi::HostParams* hostParams = nullptr;
    const clapabi::HostGui* hostGui = nullptr;
    const clapabi::HostLatency* hostLatency = nullptr;
    const clapabi::HostState* hostState = nullptr;
    const clapabi::HostTimerSupport* hostTimers = nullptr;
    const clapabi::HostPosixFdSupport* hostFds = nullptr;
    clapabi::Id timerId = clapabi::invalidId;
    std::set<int> registeredFds;

    std::atomic<bool> active{false};
    std::atomic<bool> activating{false};
    std::atomic<bool> markDirtyPending{false};
    std::atomic<std::uint64_t> pendingResize{0}; // width << 32 | height; 0 = none
    std::atomic<int> parameterFromHost{-1};      // the parameter whose host value is being applied
    std::atomic<std::thread::id> audioThread{};  // inside process() or flush()

    std::atomic<std::uint32_t> latencyKnownByHost{0}; // fixed at activation
    bool hostReadLatency = false;                     // from the first activation on
    bool restartsLoseUsersWork = false;               // the host is never told of a new latency
    std::uint32_t maxFrames = 0;
    juce::AudioBuffer<float> scratch;   // sidechain copies and stand-ins for missing host channels
    juce::AudioBuffer<float> hostBlock; // refers to the host's channels
    juce::MidiBuffer midi;
    int midiEventsThisBlock = 0;
};

} // namespace solkclap
