/*
 * Reads and writes the plug-in's own bytes inside a hosted VST3 instance's state. Both calls take
 * the instance's state as XML through hostState; read decodes the base64 text of "IComponent" and
 * strips a trailing private-data trailer, while write appends that trailer to the given bytes,
 * replaces the element's text and hands the whole state back to the instance.
 */
#include "host/HostedComponentState.h"

namespace HostedComponentState
{
namespace
{
constexpr const char* kTrailerMagic = "JUCEPrivateData";
// Two zero int64 values (16 bytes) plus the 15 characters of the magic: 31 bytes in all.
constexpr size_t kTrailerBytes = 16 + 15;

std::unique_ptr<juce::XmlElement> hostState(juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation(state);
    return juce::AudioProcessor::getXmlFromBinary(state.getData(), static_cast<int>(state.getSize()));
}
} // namespace

juce::MemoryBlock read(juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock component;
    if (auto xml = hostState(plugin))
        if (auto* element = xml->getChildByName("IComponent"))
            component.fromBase64Encoding(element->getAllSubText());
    const auto magicLength = std::strlen(kTrailerMagic);
    // Strips only when the bytes are longer than 31 and end with the magic; otherwise they are
    // returned as decoded, and empty when there is no state or no element.
    if (component.getSize() > kTrailerBytes &&
        std::memcmp(static_cast<const char*>(component.getData()) + component.getSize() - magicLength,
                    kTrailerMagic, magicLength) == 0)
        component.setSize(component.getSize() - kTrailerBytes);
    return component;
}

void write(juce::AudioPluginInstance& plugin, const juce::MemoryBlock& pluginState)
{
    auto xml = hostState(plugin);
    // With no readable host state, the instance is left unchanged.
    if (xml == nullptr)
        return;
    juce::MemoryOutputStream component;
    component.write(pluginState.getData(), pluginState.getSize());
    // These two zero values and the magic form the 31-byte trailer that read strips again.
    component.writeInt64(0);
    component.writeInt64(0);
    component << kTrailerMagic;
    auto* element = xml->getChildByName("IComponent");
    element->deleteAllChildElements();
    element->addTextElement(component.getMemoryBlock().toBase64Encoding());
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary(*xml, state);
    plugin.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
}

} // namespace HostedComponentState
