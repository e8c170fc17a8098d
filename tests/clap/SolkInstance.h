#pragma once

// One SOLK plug-in from build/SOLK.clap in the test host, with helpers for the parameters by name.

#include "ClapTestHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class SolkInstance
{
  public:
    static ClapModule& module()
    {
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
        for (std::uint32_t i = 0; i < params->count(plugin); ++i)
        {
            clapabi::ParamInfo found{};
            if (params->getInfo(plugin, i, &found) && name == found.name)
                return found;
        }
        ADD_FAILURE() << "no parameter " << name;
        return {};
    }

    double value(const std::string& name) const
    {
        double v = -1e9;
        EXPECT_TRUE(params->getValue(plugin, info(name).id, &v)) << name;
        return v;
    }

    std::string text(const std::string& name, double value) const
    {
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
        params->flush(plugin, events.input(), sink.output());
    }

    ClapTestHost host;
    const clapabi::Plugin* plugin = nullptr;
    const clapabi::PluginParams* params = nullptr;
};
