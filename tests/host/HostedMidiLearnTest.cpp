#include "host/HostedPlugin.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
// Adds a controller mapping to the plug-in's own part of a VST3 host state, as a session saved after a
// learn would carry it.
juce::MemoryBlock withControllerMapping(const juce::MemoryBlock& hostState, int cc, const char* parameterID)
{
    auto host = juce::AudioProcessor::getXmlFromBinary(hostState.getData(), (int)hostState.getSize());
    auto* component = host != nullptr ? host->getChildByName("IComponent") : nullptr;
    if (component == nullptr)
        return {};
    juce::MemoryBlock pluginState;
    pluginState.fromBase64Encoding(component->getAllSubText());
    auto solk = juce::AudioProcessor::getXmlFromBinary(pluginState.getData(), (int)pluginState.getSize());
    if (solk == nullptr)
        return {};

    auto* midi = solk->getChildByName("MIDI");
    if (midi == nullptr)
        midi = solk->createNewChildElement("MIDI");
    auto* mapping = midi->createNewChildElement("CC");
    mapping->setAttribute("cc", cc);
    mapping->setAttribute("param", parameterID);

    pluginState.reset();
    juce::AudioProcessor::copyXmlToBinary(*solk, pluginState);
    component->deleteAllTextElements();
    component->addTextElement(pluginState.toBase64Encoding());
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary(*host, result);
    return result;
}

// Hands the plug-in one block carrying the raw bytes of control changes, then gives its timer time to
// apply the values.
void sendControlChanges(juce::AudioPluginInstance& plugin,
                        std::initializer_list<std::array<juce::uint8, 3>> messages,
                        juce::AudioProcessorParameter& watched)
{
    juce::AudioBuffer<float> buffer(2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    for (const auto& bytes : messages)
        midi.addEvent(bytes.data(), 3, 0);
    const float before = watched.getValue();
    plugin.processBlock(buffer, midi);
    EXPECT_TRUE(
        waitForMessages("the mapped parameter to move", [&] { return watched.getValue() != before; }));
}
} // namespace

// The host passes control changes to the module as they come from a MIDI port: through the framework's MIDI
// CC parameters the module turns them back into MIDI for the processor's block, where MIDI learn sees them.
TEST(HostedMidiLearn, AMappedControllerMovesItsParameterFromRawBytes)
{
    auto plugin = HostedPlugin::load();
    ASSERT_NE(plugin, nullptr);
    juce::MemoryBlock state;
    plugin->getStateInformation(state);
    const auto mapped = withControllerMapping(state, 74, "mix");
    ASSERT_GT(mapped.getSize(), 0u);
    plugin->setStateInformation(mapped.getData(), (int)mapped.getSize());
    plugin->prepareToPlay(48000.0, 512);
    HostedPlugin::pumpMessages(50);

    auto* mix = HostedPlugin::parameterNamed(*plugin, "Mix");
    auto* output = HostedPlugin::parameterNamed(*plugin, "Output");
    ASSERT_NE(mix, nullptr);
    ASSERT_NE(output, nullptr);
    ASSERT_EQ(mix->getValue(), 1.0f);
    const float outputBefore = output->getValue();

    // Channel 5, and a controller nobody learned next to the mapped one.
    sendControlChanges(*plugin, {{0xB4, 75, 0}, {0xB4, 74, 0}}, *mix);
    EXPECT_EQ(mix->getValue(), 0.0f);
    EXPECT_EQ(output->getValue(), outputBefore);
    sendControlChanges(*plugin, {{0xB0, 74, 127}}, *mix);
    EXPECT_EQ(mix->getValue(), 1.0f);
    plugin->releaseResources();

    juce::MemoryBlock saved;
    plugin->getStateInformation(saved);
    auto host = juce::AudioProcessor::getXmlFromBinary(saved.getData(), (int)saved.getSize());
    juce::MemoryBlock pluginState;
    pluginState.fromBase64Encoding(host->getChildByName("IComponent")->getAllSubText());
    auto solk = juce::AudioProcessor::getXmlFromBinary(pluginState.getData(), (int)pluginState.getSize());
    ASSERT_NE(solk, nullptr);
    EXPECT_EQ(
        solk->getChildByName("MIDI")->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()),
        "<MIDI><CC cc=\"74\" param=\"mix\"/></MIDI>");
}
