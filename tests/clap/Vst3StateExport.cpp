// Part of solk_host_tests: saves the VST3 module's state with a few parameters moved, and the texts of all
// its parameters, for the CLAP host test, which restores the same state in the CLAP module. Both modules
// store the processor's own state; the VST3 module appends the framework's private trailer.
#include "host/HostedPlugin.h"

#include <gtest/gtest.h>

TEST(Vst3StateForClap, SavesStateAndParameterTexts)
{
    auto plugin = HostedPlugin::load();
    ASSERT_NE(plugin, nullptr);
    const struct
    {
        const char* name;
        float normalised;
    } moves[] = {
        {"Output", 0.75f}, {"Ratio", 1.0f}, {"Mix", 0.3f}, {"Oversampling", 1.0f}, {"Auto Gain", 0.0f}};
    for (const auto& move : moves)
        if (auto* parameter = HostedPlugin::parameterNamed(*plugin, move.name))
            parameter->setValueNotifyingHost(move.normalised);
    HostedPlugin::pumpMessages(50);

    // The framework's VST3 hosting wraps the module's component state (what a VST3 host stores) in XML.
    juce::MemoryBlock hostState, state;
    plugin->getStateInformation(hostState);
    const auto wrapped =
        juce::AudioProcessor::getXmlFromBinary(hostState.getData(), static_cast<int>(hostState.getSize()));
    ASSERT_NE(wrapped, nullptr);
    const auto* component = wrapped->getChildByName("IComponent");
    ASSERT_NE(component, nullptr);
    ASSERT_TRUE(state.fromBase64Encoding(component->getAllSubText()));
    ASSERT_GT(state.getSize(), 0u);

    const juce::File folder(SOLK_EXCHANGE_DIR);
    ASSERT_TRUE(folder.createDirectory());
    ASSERT_TRUE(folder.getChildFile("vst3-state.bin").replaceWithData(state.getData(), state.getSize()));
    juce::StringArray texts;
    for (auto* parameter : plugin->getParameters())
        texts.add(parameter->getName(100) + "\t" + parameter->getCurrentValueAsText());
    ASSERT_TRUE(folder.getChildFile("vst3-texts.txt")
                    .replaceWithText(texts.joinIntoString("\n") + "\n", false, false, "\n"));
}
