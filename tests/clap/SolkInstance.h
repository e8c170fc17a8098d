/*
 * Creates one plug-in instance from a module loaded once per process and attaches it to a test
 * host. It also offers parameter lookups by name, saves and loads state through in-memory streams,
 * and waits on the host's main-thread pump. The constructor records a test failure and returns
 * early on any failed step. That leaves plugin or params null, so callers check ok() before using
 * the instance.
 */
#pragma once

// One SOLK plug-in from build/SOLK.clap in the test host, with helpers for the parameters by name.

#include "ClapTestHost.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class SolkInstance
{
  public:
    static ClapModule& module()
    {
        // A function-local static, so the module is loaded on first use and shared by every
        // instance in the process.
        static ClapModule loaded(SOLK_CLAP_PATH);
        return loaded;
    }

    explicit SolkInstance(HostOffers offers = {}) : host(offers)
    {
        if (!module().loaded())
        {
            ADD_FAILURE() << module().error();
            return;
        }
        plugin = module().factory->createPlugin(module().factory, host.record(), module().descriptor()->id);
        // When init fails, plugin stays set, so the destructor still destroys it.
        if (plugin == nullptr || !plugin->init(plugin))
        {
            ADD_FAILURE() << "SOLK did not create or init";
            return;
        }
        host.attach(plugin);
        params = extensionOf<clapabi::PluginParams>(plugin, clapabi::extParams);
    }

    ~SolkInstance()
    {
        if (plugin != nullptr)
            plugin->destroy(plugin);
    }

    bool ok() const { return plugin != nullptr && params != nullptr; }

    clapabi::ParamInfo info(const std::string& name) const
    {
        // Scans every parameter on each call and compares names. The first match wins.
        for (std::uint32_t i = 0; i < params->count(plugin); ++i)
        {
            clapabi::ParamInfo found{};
            if (params->getInfo(plugin, i, &found) && name == found.name)
                return found;
        }
        ADD_FAILURE() << "no parameter " << name;
        // With no match, this returns a zeroed ParamInfo, so later calls use id 0.
        return {};
    }

    double value(const std::string& name) const
    {
        // If getValue fails, this sentinel is what the caller gets back.
        double v = -1e9;
        EXPECT_TRUE(params->getValue(plugin, info(name).id, &v)) << name;
        return v;
    }

    std::string text(const std::string& name, double value) const
    {
        // Zeroed, so a failed conversion yields an empty string.
        char buffer[128] = {};
        EXPECT_TRUE(params->valueToText(plugin, info(name).id, value, buffer, sizeof(buffer))) << name;
        return buffer;
    }

    std::string currentText(const std::string& name) const { return text(name, value(name)); }

    // Sets a parameter as a host does while the plug-in is inactive.
    void flushValue(const std::string& name, double plain)
    {
        EventList events;
        events.paramValue(info(name).id, plain);
        EventSink sink;
        // One parameter event goes through flush, and the plug-in's output events go to a sink
        // nobody reads.
        params->flush(plugin, events.input(), sink.output());
    }

    ClapTestHost host;
    const clapabi::Plugin* plugin = nullptr;
    const clapabi::PluginParams* params = nullptr;
};

// The plug-in's state as the host saves it, and a state handed back to it.
inline std::vector<std::uint8_t> savedState(const SolkInstance& solk)
{
    std::vector<std::uint8_t> bytes;
    const clapabi::OutputStream output{
        &bytes,
        [](const clapabi::OutputStream* stream, const void* buffer, std::uint64_t size) -> std::int64_t
        {
            auto& saved = *static_cast<std::vector<std::uint8_t>*>(stream->ctx);
            const auto* data = static_cast<const std::uint8_t*>(buffer);
            saved.insert(saved.end(), data, data + size);
            // Each chunk is appended whole and reported as fully written.
            return static_cast<std::int64_t>(size);
        }};
    EXPECT_TRUE(
        extensionOf<clapabi::PluginState>(solk.plugin, clapabi::extState)->save(solk.plugin, &output));
    return bytes;
}

inline bool loadState(const SolkInstance& solk, std::vector<std::uint8_t> bytes)
{
    struct Reader
    {
        std::vector<std::uint8_t> bytes;
        std::size_t position = 0;
    } reader{std::move(bytes)};
    const clapabi::InputStream input{
        &reader,
        [](const clapabi::InputStream* stream, void* buffer, std::uint64_t size) -> std::int64_t
        {
            auto& from = *static_cast<Reader*>(stream->ctx);
            // Clamped to the bytes left. For example, with 10 bytes at position 8, a request for 4
            // copies 2 and moves to 10. The next read returns 0, which signals the end of the
            // stream.
            const auto n =
                std::min<std::size_t>(static_cast<std::size_t>(size), from.bytes.size() - from.position);
            std::memcpy(buffer, from.bytes.data() + from.position, n);
            from.position += n;
            return static_cast<std::int64_t>(n);
        }};
    return extensionOf<clapabi::PluginState>(solk.plugin, clapabi::extState)->load(solk.plugin, &input);
}

// Turns the host's main-thread loop until done, bounded as every wait of the tests; whether it came to that.
inline bool pumpUntil(SolkInstance& solk, const std::function<bool()>& done)
{
    // Each turn of the wait pumps the host's main-thread loop for the given time.
    return waiting::waitFor(
        "the state the test waits for", done, [&solk](int ms) { solk.host.pump(ms); }, waiting::defaultBound,
        20);
}
