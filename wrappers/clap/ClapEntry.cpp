// The module's entry: one factory with one plug-in, created through the framework's plug-in entry.
#include "wrappers/clap/ClapAbi.h"
#include "wrappers/clap/ClapEventLoop.h"
#include "wrappers/clap/ClapExtensions.h"
#include "wrappers/clap/ClapPlugin.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_plugin_client/utility/juce_CreatePluginFilter.h>

#include <cstdio>
#include <cstring>

namespace solkclap
{
namespace
{
// The plug-in id is part of every saved session: never change it.
constexpr const char* kPluginId = "com.orbeldsp.solk";

const char* const features[] = {"audio-effect", "compressor", "stereo", nullptr};

const clapabi::PluginDescriptor descriptor{
    clapabi::version, kPluginId, "SOLK", "Orbel DSP", "", "", "", "1.0.1", "Warm Character Compressor",
    features,
};

const clapabi::Plugin* createPlugin(const clapabi::PluginFactory*, const clapabi::Host* host, const char* id)
{
    if (id == nullptr || std::strcmp(id, kPluginId) != 0)
    {
        std::fprintf(stderr, "SOLK: refused to create plug-in \"%s\": this module holds only \"%s\"\n",
                     id != nullptr ? id : "(null)", kPluginId);
        return nullptr;
    }
    if (host == nullptr || !clapabi::isCompatible(host->clapVersion))
        return nullptr;

    // Nothing of the framework runs here: create_plugin may be called on any thread, and the framework's
    // message thread is bound to the host's main thread at init.
    auto* plugin =
        new ClapPlugin(descriptor, *host,
                       []
                       {
                           // The wrapper type stays undefined: the framework has no CLAP type.
                           return juce::createPluginFilterOfType(juce::AudioProcessor::wrapperType_Undefined);
                       });
    return plugin->clapPlugin();
}

const clapabi::PluginFactory factory{
    [](const clapabi::PluginFactory*) -> std::uint32_t { return 1; },
    [](const clapabi::PluginFactory*, std::uint32_t index) { return index == 0 ? &descriptor : nullptr; },
    createPlugin,
};
} // namespace

void destroyPlugin(const clapabi::Plugin* plugin)
{
    if (plugin == nullptr)
        return;
    auto* instance = &ClapPlugin::from(plugin);
    if (!instance->holdsMessageLoop())
    {
        delete instance;
        return;
    }
    const auto driver = instance->loopDriver();
    EventLoop::callOnMessageThread([instance] { delete instance; });
    EventLoop::release(driver);
}

} // namespace solkclap

extern "C" __attribute__((visibility("default"))) const clapabi::PluginEntry clap_entry{
    clapabi::version,
    [](const char*) { return true; },
    [] {},
    [](const char* factoryId) -> const void*
    {
        return factoryId != nullptr && std::strcmp(factoryId, clapabi::pluginFactoryId) == 0
                   ? &solkclap::factory
                   : nullptr;
    },
};
