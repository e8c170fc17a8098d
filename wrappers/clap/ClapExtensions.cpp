// The C function tables that the host calls: each forwards to the ClapPlugin behind the record. State and
// editor calls reach the framework on its message thread.
#include "wrappers/clap/ClapExtensions.h"

#include "wrappers/clap/ClapEventLoop.h"
#include "wrappers/clap/ClapPlugin.h"

#include <cstring>

namespace solkclap
{
namespace
{
// Recovers the instance from the record without delivering a pending mark. Process, flush, init
// and reset use it. The timer and descriptor callbacks use it too, because onTimer and onFd
// deliver the mark themselves after dispatching.
ClapPlugin& self(const clapabi::Plugin* plugin)
{
    return ClapPlugin::from(plugin);
}

// The plug-in behind a call that the host makes on its main thread. A change made on the module's own loop
// waits to be told to the host there; such a call tells it first, so that it reaches even a host that offers
// no timer or descriptor support and never answers request_callback.
ClapPlugin& calledOnMainThread(const clapabi::Plugin* plugin)
{
    // onHostMainThreadCall compares the calling thread with the one init recorded, so a call from
    // any other thread passes through without delivering anything.
    auto& target = ClapPlugin::from(plugin);
    target.onHostMainThreadCall();
    return target;
}

// A main-thread call of the host's that the framework answers on its message thread.
template <typename Fn> auto onMessageThread(const clapabi::Plugin* plugin, Fn&& fn) -> decltype(fn())
{
    // Delivers a pending mark first, on the host's main thread; only then does the work move to
    // the message thread, which may be the module's own thread.
    calledOnMainThread(plugin);
    using Result = decltype(fn());
    // A void call only needs to wait. For any other result, the lambda writes into a local that
    // outlives the call, since callOnMessageThread waits for fn to finish.
    if constexpr (std::is_void_v<Result>)
        EventLoop::callOnMessageThread(fn);
    else
    {
        // Result must be default-constructible: it holds the default, such as false for a bool,
        // until the message thread assigns the answer.
        Result result{};
        EventLoop::callOnMessageThread([&] { result = fn(); });
        return result;
    }
}

// Audio ports --------------------------------------------------------------------------------------------

const clapabi::PluginAudioPorts audioPorts{
    [](const clapabi::Plugin* p, bool isInput) { return calledOnMainThread(p).audioPorts().count(isInput); },
    [](const clapabi::Plugin* p, std::uint32_t index, bool isInput, clapabi::AudioPortInfo* info)
    { return info != nullptr && calledOnMainThread(p).audioPorts().get(index, isInput, *info); },
};

const clapabi::PluginAudioPortsConfig audioPortsConfig{
    [](const clapabi::Plugin* p) { return calledOnMainThread(p).audioPorts().configCount(); },
    [](const clapabi::Plugin* p, std::uint32_t index, clapabi::AudioPortsConfig* config)
    { return config != nullptr && calledOnMainThread(p).audioPorts().getConfig(index, *config); },
    [](const clapabi::Plugin* p, clapabi::Id id)
    {
        auto& plugin = calledOnMainThread(p);
        // A configuration is chosen only while the plug-in is inactive; when it is active the call
        // answers false without asking the ports.
        return !plugin.isActive() && plugin.audioPorts().select(id);
    },
};

// Note ports: one MIDI input, so that control changes reach MIDI learn
// ----------------------------------------

const clapabi::PluginNotePorts notePorts{
    [](const clapabi::Plugin*, bool isInput) -> std::uint32_t { return isInput ? 1 : 0; },
    [](const clapabi::Plugin*, std::uint32_t index, bool isInput, clapabi::NotePortInfo* info)
    {
        // Only input port 0 exists, matching the count of one input and no outputs; any other
        // index, an output, or a null info is refused.
        if (!isInput || index != 0 || info == nullptr)
            return false;
        *info = {};
        // The info is zeroed first, so fields not set here stay zero; the port both takes and
        // prefers the MIDI dialect.
        info->id = 0;
        info->supportedDialects = clapabi::noteDialectMidi;
        info->preferredDialect = clapabi::noteDialectMidi;
        std::strcpy(info->name, "MIDI In");
        return true;
    },
};

// Parameters -----------------------------------------------------------------------------------------------

const clapabi::PluginParams params{
    [](const clapabi::Plugin* p) { return calledOnMainThread(p).parameters().count(); },
    [](const clapabi::Plugin* p, std::uint32_t index, clapabi::ParamInfo* info)
    { return info != nullptr && calledOnMainThread(p).parameters().info(index, *info); },
    [](const clapabi::Plugin* p, clapabi::Id id, double* value)
    { return value != nullptr && calledOnMainThread(p).parameterValue(id, *value); },
    [](const clapabi::Plugin* p, clapabi::Id id, double value, char* text, std::uint32_t capacity)
    { return calledOnMainThread(p).parameters().valueToText(id, value, text, capacity); },
    [](const clapabi::Plugin* p, clapabi::Id id, const char* text, double* value)
    { return value != nullptr && calledOnMainThread(p).parameters().textToValue(id, text, *value); },
    [](const clapabi::Plugin* p, const clapabi::InputEvents* in, const clapabi::OutputEvents* out)
    { self(p).flush(in, out); },
};

// State, latency, render -----------------------------------------------------------------------------------

const clapabi::PluginState state{
    [](const clapabi::Plugin* p, const clapabi::OutputStream* stream)
    { return stream != nullptr && onMessageThread(p, [&] { return self(p).saveState(*stream); }); },
    [](const clapabi::Plugin* p, const clapabi::InputStream* stream)
    { return stream != nullptr && onMessageThread(p, [&] { return self(p).loadState(*stream); }); },
};

// While active, this reports the latency fixed at activation, not the processor's current value.
const clapabi::PluginLatency latency{
    [](const clapabi::Plugin* p) { return calledOnMainThread(p).latency(); },
};

// The first function answers false for every plug-in; only the mode setter reaches the processor,
// and it refuses any mode other than realtime and offline.
const clapabi::PluginRender render{
    [](const clapabi::Plugin*) { return false; },
    [](const clapabi::Plugin* p, std::int32_t mode) { return calledOnMainThread(p).setRenderMode(mode); },
};

// Editor
// -----------------------------------------------------------------------------------------------------

EditorHost& editorOf(const clapabi::Plugin* p)
{
    return self(p).editor();
}

// Only the editor's own calls go to the message thread; the API query and the preferred API need
// no instance, and the transient and title functions do nothing.
const clapabi::PluginGui gui{
    [](const clapabi::Plugin*, const char* api, bool isFloating)
    { return EditorHost::isApiSupported(api, isFloating); },
    [](const clapabi::Plugin*, const char** api, bool* isFloating)
    {
        // The preferred API is always X11, embedded rather than floating; null out-pointers fail
        // the call.
        if (api == nullptr || isFloating == nullptr)
            return false;
        *api = clapabi::windowApiX11;
        *isFloating = false;
        return true;
    },
    [](const clapabi::Plugin* p, const char* api, bool isFloating)
    { return onMessageThread(p, [&] { return editorOf(p).create(api, isFloating); }); },
    [](const clapabi::Plugin* p) { onMessageThread(p, [&] { editorOf(p).destroy(); }); },
    [](const clapabi::Plugin* p, double scale)
    { return onMessageThread(p, [&] { return editorOf(p).setScale(scale); }); },
    [](const clapabi::Plugin* p, std::uint32_t* width, std::uint32_t* height)
    {
        // Null out-pointers fail before the message thread is involved, so the editor only ever
        // writes through valid pointers.
        return width != nullptr && height != nullptr &&
               onMessageThread(p, [&] { return editorOf(p).getSize(*width, *height); });
    },
    [](const clapabi::Plugin* p) { return onMessageThread(p, [&] { return editorOf(p).canResize(); }); },
    [](const clapabi::Plugin* p, clapabi::GuiResizeHints* hints)
    { return hints != nullptr && onMessageThread(p, [&] { return editorOf(p).getResizeHints(*hints); }); },
    [](const clapabi::Plugin* p, std::uint32_t* width, std::uint32_t* height)
    {
        return width != nullptr && height != nullptr &&
               onMessageThread(p, [&] { return editorOf(p).adjustSize(*width, *height); });
    },
    [](const clapabi::Plugin* p, std::uint32_t width, std::uint32_t height)
    { return onMessageThread(p, [&] { return editorOf(p).setSize(width, height); }); },
    [](const clapabi::Plugin* p, const clapabi::Window* window)
    { return window != nullptr && onMessageThread(p, [&] { return editorOf(p).setParent(*window); }); },
    [](const clapabi::Plugin*, const clapabi::Window*) { return false; },
    [](const clapabi::Plugin*, const char*) {},
    [](const clapabi::Plugin* p) { return onMessageThread(p, [&] { return editorOf(p).show(); }); },
    [](const clapabi::Plugin* p) { return onMessageThread(p, [&] { return editorOf(p).hide(); }); },
};

// The host's run loop ---------------------------------------------------------------------------------------

const clapabi::PluginTimerSupport timerSupport{
    [](const clapabi::Plugin* p, clapabi::Id) { self(p).onTimer(); },
};

// The descriptor and its flags are ignored: onFd dispatches everything pending, then re-registers
// the framework's current descriptors and delivers a pending mark.
const clapabi::PluginPosixFdSupport fdSupport{
    [](const clapabi::Plugin* p, int, std::uint32_t) { self(p).onFd(); },
};

// Maps an extension id to its table by string comparison; a null or unknown id yields null.
const void* findExtension(const char* id)
{
    if (id == nullptr)
        return nullptr;
    // The list is built on each call and searched in order; the tables it points at are
    // namespace-scope constants, so the returned pointer outlives it.
    const struct
    {
        const char* id;
        const void* table;
    } extensions[] = {
        {clapabi::extAudioPorts, &audioPorts},
        {clapabi::extAudioPortsConfig, &audioPortsConfig},
        {clapabi::extNotePorts, &notePorts},
        {clapabi::extParams, &params},
        {clapabi::extState, &state},
        {clapabi::extLatency, &latency},
        {clapabi::extRender, &render},
        {clapabi::extGui, &gui},
        {clapabi::extTimerSupport, &timerSupport},
        {clapabi::extPosixFdSupport, &fdSupport},
    };
    for (const auto& extension : extensions)
        if (std::strcmp(id, extension.id) == 0)
            return extension.table;
    return nullptr;
}

// Core -----------------------------------------------------------------------------------------------------

// Called on the host's main thread, so that the host's own main-thread functions may be used from here.
bool initPlugin(const clapabi::Plugin* p)
{
    // Uses self rather than calledOnMainThread because the main thread is unknown until init
    // records it, so there is nothing to deliver yet.
    return self(p).init();
}

// The minimum frame count is ignored. activate refuses a second activation, a rate that is not
// positive, zero frames, and more than 2^20 frames.
bool activatePlugin(const clapabi::Plugin* p, double sampleRate, std::uint32_t, std::uint32_t maxFrames)
{
    return calledOnMainThread(p).activate(sampleRate, maxFrames);
}

void deactivatePlugin(const clapabi::Plugin* p)
{
    calledOnMainThread(p).deactivate();
}

// A null process block is answered as an error before the instance is touched.
clapabi::ProcessStatus processPlugin(const clapabi::Plugin* p, const clapabi::Process* process)
{
    return process != nullptr ? self(p).process(*process) : clapabi::processError;
}
} // namespace

// Every entry except destroyPlugin recovers the instance through pluginData, which the ClapPlugin
// constructor sets before it calls this.
void bindPluginRecord(clapabi::Plugin& record)
{
    record.init = initPlugin;
    record.destroy = destroyPlugin;
    record.activate = activatePlugin;
    record.deactivate = deactivatePlugin;
    // Starting succeeds only while activated; stopping has nothing to undo.
    record.startProcessing = [](const clapabi::Plugin* p) { return self(p).isActive(); };
    record.stopProcessing = [](const clapabi::Plugin*) {};
    record.reset = [](const clapabi::Plugin* p) { self(p).reset(); };
    record.process = processPlugin;
    // Until the instance reports itself initialised, every extension lookup answers null.
    record.getExtension = [](const clapabi::Plugin* p, const char* id)
    { return self(p).isInitialised() ? findExtension(id) : nullptr; };
    // This is the host's answer to requestCallback: it delivers a pending session mark and the
    // latest pending editor resize.
    record.onMainThread = [](const clapabi::Plugin* p) { self(p).onMainThread(); };
}

} // namespace solkclap
