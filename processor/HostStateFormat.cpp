#include "processor/HostStateFormat.h"

#include "processor/XmlTextCheck.h"

namespace marqen::hoststate
{
namespace
{
constexpr juce::uint32 kMagic = 0x21324356;
constexpr int kHeaderBytes = 8;
} // namespace

juce::ValueTree readBlob(const void* data, int sizeInBytes, const juce::String& rootType)
{
    if (data == nullptr || sizeInBytes <= kHeaderBytes || sizeInBytes > maxBytes)
        return {};
    const auto* bytes = static_cast<const char*>(data);
    if (juce::ByteOrder::littleEndianInt(bytes) != kMagic)
        return {};
    const auto length = static_cast<int>(juce::ByteOrder::littleEndianInt(bytes + 4));
    // The framework writes the text and one terminating zero; anything else is a damaged blob.
    const int trailing = sizeInBytes - kHeaderBytes - length;
    if (length < 1 || trailing < 0 || trailing > 1)
        return {};
    const auto text = juce::String::fromUTF8(bytes + kHeaderBytes, length);
    if (!isBoundedXmlText(text, maxNesting))
        return {};
    const auto xml = juce::parseXML(text);
    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase(rootType))
        return {};
    return juce::ValueTree::fromXml(*xml);
}

void keepFirstParameterEntries(juce::ValueTree& tree, const juce::StringArray& knownIds)
{
    juce::StringArray seen;
    for (int i = 0; i < tree.getNumChildren();)
    {
        const auto child = tree.getChild(i);
        const auto id = child.getProperty("id").toString();
        const bool known = child.hasProperty("id") && knownIds.contains(id);
        if (!child.hasType("PARAM") || (known && seen.contains(id)))
        {
            tree.removeChild(i, nullptr);
            continue;
        }
        if (known)
            seen.add(id);
        ++i;
    }
}

} // namespace marqen::hoststate
