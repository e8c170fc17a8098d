/*
 * Wraps the framework's VST3 hosting for the tests. describe scans the module at SOLK_VST3_PATH
 * and expects exactly one plug-in; load instantiates from that description; parameterNamed finds a
 * parameter by its shown name; and pumpMessages runs the message loop so the plug-in's timers and
 * queued work can happen. Failures are reported as non-fatal test failures that return an empty
 * description or null, so callers must check.
 */
#include "host/HostedPlugin.h"

#include <gtest/gtest.h>

juce::PluginDescription HostedPlugin::describe()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile(types, SOLK_VST3_PATH);
    if (types.size() != 1)
    {
        ADD_FAILURE() << "expected one plug-in in " << SOLK_VST3_PATH << ", found " << types.size();
        return {};
    }
    return *types[0];
}

std::unique_ptr<juce::AudioPluginInstance> HostedPlugin::load(double sampleRate, int blockSize)
{
    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription(describe(), sampleRate, blockSize, error);
    if (instance == nullptr)
        ADD_FAILURE() << "could not load " << SOLK_VST3_PATH << ": " << error;
    return instance;
}

juce::AudioProcessorParameter* HostedPlugin::parameterNamed(juce::AudioPluginInstance& plugin,
                                                            const juce::String& name)
{
    // Names are compared as getName(100) returns them, and the first match wins.
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName(100) == name)
            return parameter;
    ADD_FAILURE() << "no parameter named " << name;
    return nullptr;
}

void HostedPlugin::pumpMessages(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}
