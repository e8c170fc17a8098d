// Part of solk_host_tests: saves the VST3 module's state with a few parameters moved, and the texts of all
// its parameters, for the CLAP host test, which restores the same state in the CLAP module. Both modules
// store the processor's own state; the VST3 module appends the framework's private trailer.
#include "host/HostedPlugin.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// The framework's VST3 component appends its private data to the processor's state (a zero int64, the data,
// its size as int64 and "JUCEPrivateData") and strips it again on restore; the processor's state is what
// comes before it.
juce::MemoryBlock processorStateOf(const juce::MemoryBlock& componentState)
{
    static constexpr char kMagic[] = "JUCEPrivateData";
    const size_t magicSize = std::strlen(kMagic);
    const size_t size = componentState.getSize();
    const auto* bytes = static_cast<const char*>(componentState.getData());
    if (size < magicSize + 16 || std::memcmp(bytes + size - magicSize, kMagic, magicSize) != 0)
        return componentState;
    const auto privateSize =
        static_cast<size_t>(juce::ByteOrder::littleEndianInt64(bytes + size - magicSize - 8));
    const size_t trailer = privateSize + 16 + magicSize;
    return trailer <= size ? juce::MemoryBlock(bytes, size - trailer) : componentState;
}
} // namespace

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
    state = processorStateOf(state);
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
