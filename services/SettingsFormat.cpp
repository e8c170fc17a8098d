#include "services/SettingsFormat.h"

#include "services/XmlReader.h"
#include "services/XmlSingleLine.h"

namespace orbel::settings
{
namespace
{
const juce::String fileTag{"PROPERTIES"}, valueTag{"VALUE"}, nameAttribute{"name"}, valueAttribute{"val"};

SettingsOnDisk unreadable(const juce::String& refusal, bool worthKeeping)
{
    SettingsOnDisk onDisk;
    onDisk.state = SettingsOnDisk::State::unreadable;
    onDisk.refusal = refusal;
    onDisk.worthKeeping = worthKeeping;
    return onDisk;
}

// A value that spells XML is stored as the element it spells, as the framework stores it, when that element
// reads back as the same text; any other value is stored as text. The framework's parser skips white space
// and answers nothing for text that does not start with "<" then.
std::unique_ptr<juce::XmlElement> valueAsElement(const juce::String& value)
{
    if (!value.trimStart().startsWithChar('<'))
        return nullptr;
    auto element = xml::readXml(value, xml::ReadLimits{maxSettingsFileBytes, maxSettingsDepth - 2}).element;
    if (element == nullptr || xml::singleLineText(*element) != value)
        return nullptr;
    return element;
}

int countValuesIn(const juce::XmlElement& document)
{
    int count = 0;
    for (auto* value : document.getChildWithTagNameIterator(valueTag))
    {
        juce::ignoreUnused(value);
        ++count;
    }
    return count;
}

juce::StringPairArray valuesOf(const juce::XmlElement& document)
{
    juce::StringPairArray values(false);
    for (auto* value : document.getChildWithTagNameIterator(valueTag))
    {
        const auto name = value->getStringAttribute(nameAttribute);
        if (name.isEmpty())
            continue;
        const auto* element = value->getFirstChildElement();
        values.set(name, element != nullptr ? xml::singleLineText(*element)
                                            : value->getStringAttribute(valueAttribute));
    }
    return values;
}
} // namespace

SettingsOnDisk readSettingsFile(const juce::File& file)
{
    if (!file.exists())
        return {};
    if (!file.existsAsFile())
        return unreadable("not a file", false);
    const auto size = file.getSize();
    if (size == 0)
        return unreadable("empty", false);
    if (size > (juce::int64)maxSettingsFileBytes)
        return unreadable("larger than " + juce::String(maxSettingsFileBytes) + " bytes", true);

    juce::FileInputStream stream(file);
    juce::MemoryBlock bytes;
    if (!stream.openedOk() || stream.readIntoMemoryBlock(bytes, (juce::int64)maxSettingsFileBytes + 1) == 0)
        return unreadable("cannot be read", true);
    if (bytes.getSize() > maxSettingsFileBytes)
        return unreadable("larger than " + juce::String(maxSettingsFileBytes) + " bytes", true);

    const auto parsed = xml::readXml(bytes.getData(), bytes.getSize(),
                                     xml::ReadLimits{maxSettingsFileBytes, maxSettingsDepth});
    if (parsed.element == nullptr)
        return unreadable(parsed.refusal, true);
    if (!parsed.element->hasTagName(fileTag))
        return unreadable("the root element is not <" + fileTag + ">", true);
    if (countValuesIn(*parsed.element) > maxSettingsValues)
        return unreadable("more than " + juce::String(maxSettingsValues) + " values", true);

    SettingsOnDisk onDisk;
    onDisk.state = SettingsOnDisk::State::read;
    onDisk.values = valuesOf(*parsed.element);
    return onDisk;
}

bool writeSettingsFile(const juce::File& file, const juce::StringPairArray& values)
{
    if (file == juce::File() || file.isDirectory() || !file.getParentDirectory().createDirectory())
        return false;

    juce::XmlElement document(fileTag);
    for (int i = 0; i < values.size(); ++i)
    {
        auto* entry = document.createNewChildElement(valueTag);
        entry->setAttribute(nameAttribute, values.getAllKeys()[i]);
        if (auto element = valueAsElement(values.getAllValues()[i]))
            entry->addChildElement(element.release());
        else
            entry->setAttribute(valueAttribute, values.getAllValues()[i]);
    }
    return document.writeTo(file, {});
}

} // namespace orbel::settings
