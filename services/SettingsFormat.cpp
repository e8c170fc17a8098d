/*
 * Reads and writes the settings file as the framework's properties XML. readSettingsFile checks
 * the file's kind and size, reads at most one byte past the limit, and hands the bytes to
 * readSettingsBytes. That function parses under size and depth limits, checks the root tag and the
 * value count, and collects each VALUE's key and value, undoing the escapes its "escaped"
 * attribute names. settingsFileBytes builds the document with addValue and reads the result back
 * through the same parser, so bytes that would not return the same values in the same order are
 * refused. replaceSettingsFile writes through a temporary file that removeStaleTemporaryFiles
 * later recognises by name.
 */
#include "services/SettingsFormat.h"

#include "services/FileWrites.h"
#include "services/FolderFiles.h"
#include "services/RegularFile.h"
#include "services/SettingsEscapes.h"
#include "services/Utf8Bytes.h"
#include "services/XmlReader.h"
#include "services/XmlSingleLine.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace orbel::settings
{
namespace
{
const juce::String fileTag{"PROPERTIES"}, valueTag{"VALUE"}, nameAttribute{"name"}, valueAttribute{"val"},
    escapedAttribute{"escaped"};

// worthKeeping is false where there is nothing to lose, such as an empty file or something that is
// not a file. It is true when content exists but could not be taken in.
SettingsOnDisk unreadable(const juce::String& refusal, bool worthKeeping)
{
    SettingsOnDisk onDisk;
    onDisk.state = SettingsOnDisk::State::unreadable;
    onDisk.refusal = refusal;
    onDisk.worthKeeping = worthKeeping;
    return onDisk;
}

juce::String largerThanTheLimit()
{
    return "larger than " + juce::String(maxSettingsFileBytes) + " bytes";
}

juce::String moreValuesThanTheLimit()
{
    return "more than " + juce::String(maxSettingsValues) + " values";
}

// Whether the value starts with "<" after white space, as the framework's parser wants an element to. Only
// XML's white space: other white space would not parse anyway.
bool startsLikeAnElement(const juce::String& value)
{
    const auto bytes = utf8BytesOf(value);
    // An empty or all-white-space value gives npos and so never counts as an element; "  <a/>"
    // finds '<' at index 2.
    const auto first = bytes.find_first_not_of(" \t\n\r");
    return first != std::string_view::npos && bytes[first] == '<';
}

// A value that spells XML is stored as the element it spells, as the framework stores it, when that element
// reads back as the same text; any other value is stored as text.
std::unique_ptr<juce::XmlElement> valueAsElement(const juce::String& value)
{
    if (!startsLikeAnElement(value))
        return nullptr;
    // The element will sit under <PROPERTIES> and <VALUE>, so it gets two levels fewer than the
    // file may hold in all.
    auto element = xml::readXml(value, xml::ReadLimits{maxSettingsFileBytes, maxSettingsDepth - 2}).element;
    // Only an element that prints back as exactly the given text is kept, so the value reads back
    // unchanged; anything else falls back to the val attribute.
    if (element == nullptr || xml::singleLineText(*element) != value)
        return nullptr;
    return element;
}

int countValuesIn(const juce::XmlElement& document)
{
    int count = 0;
    // Only VALUE children count; other children are ignored here and in readValuesInto alike.
    for (auto* value : document.getChildWithTagNameIterator(valueTag))
    {
        juce::ignoreUnused(value);
        ++count;
    }
    return count;
}

// The attribute's bytes, its escapes read.
std::string attributeBytes(const juce::XmlElement& value, const juce::String& attribute)
{
    const auto text = value.getStringAttribute(attribute);
    // The escaped attribute is a white-space separated list such as "name val", as addValue writes
    // it.
    const auto escaped = juce::StringArray::fromTokens(value.getStringAttribute(escapedAttribute), false);
    return escaped.contains(attribute) ? bytesWithoutEscapes(text) : std::string(utf8BytesOf(text));
}

void readValuesInto(SettingsOnDisk& onDisk, const juce::XmlElement& document)
{
    for (auto* value : document.getChildWithTagNameIterator(valueTag))
    {
        const auto name = attributeBytes(*value, nameAttribute);
        // A VALUE with a missing or empty name is skipped rather than stored under an empty key.
        if (name.empty())
            continue;
        // Escapes of an older build that spell no UTF-8: read as text, two such keys could become one.
        if (!isWellFormedUtf8(name))
        {
            onDisk.keysNotUtf8.add(stringOfBytes(name));
            continue;
        }
        // A child element wins over the val attribute, matching how valueAsElement stored it. set
        // replaces an existing key's value, so for a repeated name the last VALUE wins.
        const auto* element = value->getFirstChildElement();
        onDisk.values.set(stringOfBytes(name), element != nullptr
                                                   ? xml::singleLineText(*element)
                                                   : stringOfBytes(attributeBytes(*value, valueAttribute)));
    }
}

// Up to one byte more than a settings file may hold, so that a larger one is told apart.
DiskWrite readBytes(const juce::File& file, juce::MemoryBlock& bytes)
{
    const int descriptor = openRegularFile(file, O_RDONLY);
    if (descriptor < 0)
        return DiskWrite::unreadable(errno, file);
    // One byte past the limit lets a file that grew since its size was checked fill the buffer
    // fully, which the caller then refuses as too large.
    bytes.setSize(maxSettingsFileBytes + 1);
    size_t filled = 0;
    int error = 0;
    while (filled < bytes.getSize())
    {
        const auto got =
            ::read(descriptor, static_cast<char*>(bytes.getData()) + filled, bytes.getSize() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        // A read error ends the loop with errno kept; a result of 0 is the end of the file.
        if (got < 0)
            error = errno;
        if (got <= 0)
            break;
        filled += (size_t)got;
    }
    ::close(descriptor);
    // Shrinks the block to the bytes actually read.
    bytes.setSize(filled);
    return error == 0 ? DiskWrite() : DiskWrite::unreadable(error, file);
}

SettingsOnDisk readSettingsBytes(const void* data, size_t size)
{
    const auto parsed = xml::readXml(data, size, xml::ReadLimits{maxSettingsFileBytes, maxSettingsDepth});
    if (parsed.element == nullptr)
        return unreadable(parsed.refusal, true);
    if (!parsed.element->hasTagName(fileTag))
        return unreadable("the root element is not <" + fileTag + ">", true);
    // The count is checked before any value is read, so an oversized document costs no map
    // insertions.
    if (countValuesIn(*parsed.element) > maxSettingsValues)
        return unreadable(moreValuesThanTheLimit(), true);

    SettingsOnDisk onDisk;
    onDisk.state = SettingsOnDisk::State::read;
    readValuesInto(onDisk, *parsed.element);
    return onDisk;
}

// Sets the attribute, with escapes when it cannot carry the text as it is; answers whether it took escapes.
bool setAttributeText(juce::XmlElement& element, const juce::String& attribute, const juce::String& text)
{
    // needsEscapes decides from the text alone; the returned flag tells addValue to list this
    // attribute in "escaped".
    const bool escaped = needsEscapes(text);
    element.setAttribute(attribute, escaped ? withEscapes(text) : text);
    return escaped;
}

void addValue(juce::XmlElement& document, const juce::String& key, const juce::String& value)
{
    auto* entry = document.createNewChildElement(valueTag);
    juce::StringArray escaped;
    // The escaped list holds "name", "val" or both, in that order, joined by a space below.
    if (setAttributeText(*entry, nameAttribute, key))
        escaped.add(nameAttribute);
    // The element goes in as a child and the document takes ownership of it; in that case no val
    // attribute is written.
    if (auto element = valueAsElement(value))
        entry->addChildElement(element.release());
    else if (setAttributeText(*entry, valueAttribute, value))
        escaped.add(valueAttribute);
    // The escaped attribute is written only when needed, so plain entries match the framework's
    // own output.
    if (!escaped.isEmpty())
        entry->setAttribute(escapedAttribute, escaped.joinIntoString(" "));
}
} // namespace

SettingsOnDisk readSettingsFile(const juce::File& file)
{
    // A missing file gives the default result, whose state is missing.
    if (!file.exists())
        return {};
    if (!isRegularFile(file))
        return unreadable("not a file", false);
    const auto size = file.getSize();
    if (size == 0)
        return unreadable("empty", false);
    // The size is checked before reading so that a huge file is never loaded; the checks after
    // reading catch a file that changed in between.
    if (size > (juce::int64)maxSettingsFileBytes)
        return unreadable(largerThanTheLimit(), true);

    juce::MemoryBlock bytes;
    if (const auto read = readBytes(file, bytes); !read)
    {
        auto onDisk = unreadable(describe(read, "the file"), true);
        // notRead keeps the open or read failure, so callers can tell that the file's bytes are
        // unknown.
        onDisk.notRead = read;
        return onDisk;
    }
    if (bytes.getSize() == 0)
        return unreadable("empty", false);
    if (bytes.getSize() > maxSettingsFileBytes)
        return unreadable(largerThanTheLimit(), true);
    return readSettingsBytes(bytes.getData(), bytes.getSize());
}

SettingsFileBytes settingsFileBytes(const juce::StringPairArray& values)
{
    // The count limit is checked before any element is built.
    if (values.size() > maxSettingsValues)
        return {{}, moreValuesThanTheLimit()};

    juce::XmlElement document(fileTag);
    for (int i = 0; i < values.size(); ++i)
        addValue(document, values.getAllKeys()[i], values.getAllValues()[i]);
    juce::MemoryOutputStream out;
    document.writeTo(out, {});
    // This is the same byte limit the reader enforces, so a file refused here could not have been
    // read back.
    if (out.getDataSize() > maxSettingsFileBytes)
        return {{}, largerThanTheLimit()};

    // The bytes go through the reader's own path, so any limit or parse failure shows up now
    // rather than on the next load.
    const auto readBack = readSettingsBytes(out.getData(), out.getDataSize());
    if (readBack.state != SettingsOnDisk::State::read)
        return {{}, "the file would not read back (" + readBack.refusal + ")"};
    // sameSettings compares order as well, so a round trip that reorders or drops a key is
    // refused.
    if (!sameSettings(readBack.values, values))
        return {{}, "the file would not read back to the same values"};
    return {out.getMemoryBlock(), {}};
}

DiskWrite replaceSettingsFile(const juce::File& file, const juce::MemoryBlock& bytes)
{
    // A default-constructed File names no path, so it is refused before any folder is made.
    if (file == juce::File())
        return DiskWrite::failure(ENOENT, file);
    // This stops when a folder, FIFO, socket or device occupies the name, rather than renaming
    // over it.
    if (const auto inTheWay = DiskWrite::notAFile(file); !inTheWay)
        return inTheWay;
    if (const auto made = makeFolder(file.getParentDirectory()); !made)
        return made;

    // As the framework names a temporary file beside its target; removeStaleTemporaryFiles knows the name.
    return writeThenRename(file, bytes.getData(), bytes.getSize(),
                           [&file] { return juce::TemporaryFile(file).getFile(); });
}

void removeStaleTemporaryFiles(const juce::File& file)
{
    // The framework's temporary file for a target: its name, "_temp", a random number in hex, its extension.
    const auto prefix = file.getFileNameWithoutExtension() + "_temp";
    const auto extension = file.getFileExtension();
    // Files changed in the last minute are left alone, since a write that is still running may own
    // them.
    const auto staleBefore = juce::Time::getCurrentTime() - juce::RelativeTime::minutes(1);
    for (const auto& candidate : filesInFolder(file.getParentDirectory()).files)
    {
        const auto name = candidate.getFileName();
        // For "settings.xml" and a candidate "settings_temp3f2a.xml", this cuts from index 13 up
        // to 17, which gives "3f2a".
        const auto number = name.substring(prefix.length(), name.length() - extension.length());
        // Only lower-case hex digits match, and the number must not be empty.
        const bool ours = name.startsWith(prefix) && name.endsWith(extension) && number.isNotEmpty() &&
                          number.containsOnly("0123456789abcdef");
        // Symbolic links are never deleted, even when their name matches.
        if (ours && !candidate.isSymbolicLink() && candidate.getLastModificationTime() < staleBefore)
            candidate.deleteFile();
    }
}

bool sameSettings(const juce::StringPairArray& a, const juce::StringPairArray& b)
{
    // The comparison is case-sensitive and depends on order, so the same pairs in a different
    // order count as different settings.
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (a.getAllKeys()[i] != b.getAllKeys()[i] || a.getAllValues()[i] != b.getAllValues()[i])
            return false;
    return true;
}

} // namespace orbel::settings
