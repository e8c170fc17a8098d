#include "processor/HostStateFormat.h"

#include "services/XmlReader.h"

#include <algorithm>
#include <set>

namespace marqen::hoststate
{
namespace
{
constexpr juce::uint32 kMagic = 0x21324356;
constexpr int kHeaderBytes = 8;

Refusal refusalFor(orbel::xml::Problem problem)
{
    using orbel::xml::Problem;
    switch (problem)
    {
    case Problem::none:
        return Refusal::none;
    case Problem::tooLarge:
        return Refusal::tooLarge;
    case Problem::documentType:
        return Refusal::documentType;
    case Problem::tooDeep:
        return Refusal::tooDeep;
    case Problem::entity:
    case Problem::tooManyAttributes:
    case Problem::unclosed:
    case Problem::encoding:
    case Problem::malformed:
        break;
    }
    return Refusal::malformed;
}

// The framework writes the text and one terminating zero; a blob cut before its end or with bytes after the
// zero is damaged.
Refusal checkFrame(const char* bytes, int sizeInBytes, int& length)
{
    if (bytes == nullptr || sizeInBytes <= kHeaderBytes)
        return Refusal::tooShort;
    if (sizeInBytes > maxBytes)
        return Refusal::tooLarge;
    if (juce::ByteOrder::littleEndianInt(bytes) != kMagic)
        return Refusal::notBinaryXml;
    // The field may hold any 32-bit value: it is checked against the room after the header, in unsigned
    // arithmetic, before it is taken as a size.
    const auto lengthField = juce::ByteOrder::littleEndianInt(bytes + 4);
    const auto room = static_cast<juce::uint32>(sizeInBytes - kHeaderBytes);
    if (lengthField < 1 || lengthField > room)
        return Refusal::lengthMismatch;
    length = static_cast<int>(lengthField);
    return room - lengthField > 1 ? Refusal::trailingBytes : Refusal::none;
}
} // namespace

juce::String describe(Refusal refusal)
{
    switch (refusal)
    {
    case Refusal::none:
        return "taken";
    case Refusal::tooShort:
        return "too short";
    case Refusal::tooLarge:
        return "larger than " + juce::String(maxBytes) + " bytes";
    case Refusal::notBinaryXml:
        return "not the plug-in's state format";
    case Refusal::lengthMismatch:
        return "its length field does not match its size";
    case Refusal::trailingBytes:
        return "bytes after the text";
    case Refusal::documentType:
        return "a document type declaration";
    case Refusal::tooDeep:
        return "elements nested deeper than " + juce::String(maxNesting);
    case Refusal::malformed:
        return "not well-formed XML";
    case Refusal::foreignRoot:
        return "another plug-in's state";
    }
    return "unknown";
}

Reading readBlob(const void* data, int sizeInBytes, const juce::String& rootType)
{
    const auto* bytes = static_cast<const char*>(data);
    int length = 0;
    if (const auto refusal = checkFrame(bytes, sizeInBytes, length); refusal != Refusal::none)
        return {{}, refusal};
    // As in the framework's reading, the text ends at its first zero byte.
    const auto* text = bytes + kHeaderBytes;
    const auto textBytes = std::find(text, text + length, '\0') - text;
    const auto reading = orbel::xml::readXmlWithProblem(text, static_cast<size_t>(textBytes),
                                                        {static_cast<size_t>(maxBytes), maxNesting});
    if (reading.problem != orbel::xml::Problem::none)
        return {{}, refusalFor(reading.problem)};
    const auto& xml = reading.result.element;
    if (!xml->getTagName().equalsIgnoreCase(rootType))
        return {{}, Refusal::foreignRoot};
    return {juce::ValueTree::fromXml(*xml), Refusal::none};
}

bool readsBack(const juce::MemoryBlock& blob, const juce::String& rootType)
{
    return blob.getSize() <= static_cast<size_t>(maxBytes) &&
           readBlob(blob.getData(), static_cast<int>(blob.getSize()), rootType).refusal == Refusal::none;
}

void keepFirstParameterEntries(juce::ValueTree& tree, const juce::StringArray& knownIds)
{
    // Collected and put back at once: removing children one by one is quadratic in a state of many entries.
    std::set<juce::String> seen;
    int carried = 0;
    juce::Array<juce::ValueTree> kept;
    for (const auto& child : tree)
    {
        const auto id = child.getProperty("id").toString();
        const bool known = child.hasProperty("id") && knownIds.contains(id);
        if (!child.hasType("PARAM") || (known ? !seen.insert(id).second : carried++ >= maxCarriedEntries))
            continue;
        kept.add(child);
    }
    tree.removeAllChildren(nullptr);
    for (const auto& child : kept)
        tree.appendChild(child, nullptr);
}

} // namespace marqen::hoststate
