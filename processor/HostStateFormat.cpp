#include "processor/HostStateFormat.h"

namespace marqen::hoststate
{
namespace
{
constexpr juce::uint32 kMagic = 0x21324356;
constexpr int kHeaderBytes = 8;

size_t endOfTag(const char* text, size_t length, size_t start)
{
    char quote = 0;
    for (size_t i = start; i < length; ++i)
    {
        const char c = text[i];
        if (quote != 0)
            quote = c == quote ? 0 : quote;
        else if (c == '"' || c == '\'')
            quote = c;
        else if (c == '>')
            return i;
    }
    return length;
}
} // namespace

int elementDepth(const char* text, size_t length)
{
    int depth = 0, deepest = 0;
    for (size_t i = 0; i < length; ++i)
    {
        if (text[i] != '<' || i + 1 >= length)
            continue;
        const char next = text[i + 1];
        if (next == '/')
            --depth;
        else if (next != '?' && next != '!')
        {
            const size_t end = endOfTag(text, length, i + 1);
            if (end < length && text[end - 1] != '/')
                deepest = std::max(deepest, ++depth);
            i = end;
        }
    }
    return deepest;
}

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
    const char* text = bytes + kHeaderBytes;
    if (elementDepth(text, static_cast<size_t>(length)) > maxNesting)
        return {};
    const auto xml = juce::parseXML(juce::String::fromUTF8(text, length));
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
