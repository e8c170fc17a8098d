// Texts a VST3 host hands to the plug-in's edit controller for a parameter value: the parameter's own
// text-to-value function reads them by the one rule, and a text it refuses gives the value the parameter
// has, since the VST3 wrapper cannot answer "no".
#include "host/HostedPlugin.h"
#include "tests/support/TypedTextCases.h"

#include <gtest/gtest.h>

TEST(HostedVst3, TypedTextsAreReadByTheOneRuleAndRefusedTextGivesTheCurrentValue)
{
    auto plugin = HostedPlugin::load();
    ASSERT_NE(plugin, nullptr);
    plugin->prepareToPlay(48000.0, 64);
    juce::AudioBuffer<float> buffer(2, 64);
    juce::MidiBuffer midi;
    for (const auto& c : typedtext::cases())
    {
        SCOPED_TRACE(typedtext::describe(c));
        auto* parameter = HostedPlugin::parameterNamed(*plugin, c.parameter.name);
        ASSERT_NE(parameter, nullptr);
        const auto start = static_cast<float>(c.parameter.normalised(c.parameter.start));
        parameter->setValueNotifyingHost(start);
        buffer.clear();
        plugin->processBlock(buffer, midi); // carries the value to the plug-in's processor

        const auto text = juce::String::fromUTF8(c.typed.data(), static_cast<int>(c.typed.size()));
        const float read = parameter->getValueForText(text);
        if (c.plain)
            EXPECT_NEAR(c.parameter.plain(read), *c.plain, c.tolerance);
        else
            EXPECT_NEAR(read, start, 1e-6f) << "a refused text gives the current value";
        EXPECT_NEAR(parameter->getValue(), start, 1e-6f) << "reading a text sets nothing";
    }
    plugin->releaseResources();
}
