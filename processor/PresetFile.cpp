/*
 * Reads and writes preset files. Each file is an XML document whose single root element holds
 * every parameter as a numeric attribute, next to four metadata attributes for name, category,
 * tags and description. Reading first goes through readLimitedBytes, which refuses anything that
 * is not a regular file or is too large. It then goes through parsePresetDocument, which limits
 * size and depth and checks the root tag. Each refusal leaves a reason in the caller's string and
 * leaves valid false. Writing builds the same document with presetFileText and writes it to a
 * temporary file that is then renamed over the target.
 */
#include "processor/PresetFile.h"

#include "processor/PresetValues.h"
#include "services/FileWrites.h"
#include "services/RegularFile.h"
#include "services/XmlReader.h"

#include <cerrno>

namespace marqen
{
namespace
{
const juce::String rootTag{"SOLKPRESET"};
const juce::String nameAttribute{"presetName"};
const juce::String categoryAttribute{"presetCategory"};
const juce::String tagsAttribute{"presetTags"};
const juce::String descriptionAttribute{"presetDescription"};
const juce::String defaultCategory{"User"};

// A preset's root element has no children; anything nested this deep is not a preset.
constexpr int maxElementDepth = 16;

// A blank or whitespace-only category becomes "User", so every preset that is read or written has
// a category; for example, "  Bass " gives "Bass".
juce::String categoryOrDefault(const juce::String& category)
{
    const auto trimmed = category.trim();
    return trimmed.isEmpty() ? defaultCategory : trimmed;
}

// Accepts only digits, signs, dots and exponent letters, with at least one digit, so "-1.5e3"
// passes while "", "e" and "-" are rejected before getDoubleValue sees them.
bool isNumberText(const juce::String& text)
{
    return text.isNotEmpty() && text.containsOnly("0123456789.-+eE") && text.containsAnyOf("0123456789");
}

// The file's bytes, or nothing with why in refusal.
std::optional<juce::MemoryBlock> readLimitedBytes(const juce::File& file, juce::String& refusal)
{
    // Opening a FIFO or a device would block, so only plain files are read.
    if (file.getFullPathName().isEmpty() || !orbel::isRegularFile(file))
        refusal = "not a file";
    else if (file.getSize() > maxPresetFileBytes)
        refusal = "larger than " + juce::String(maxPresetFileBytes) + " bytes";
    // Both refusals above end up here. The caller's string must be empty on entry, because any
    // text already in it also stops the read.
    if (refusal.isNotEmpty())
        return std::nullopt;

    juce::FileInputStream in(file);
    juce::MemoryBlock data;
    if (in.openedOk())
        in.readIntoMemoryBlock(data, maxPresetFileBytes + 1);
    // Reading up to one byte past the limit shows whether the file grew after the size check. With
    // the 262144-byte limit, reading 262145 bytes means it grew.
    if (!in.openedOk() || (juce::int64)data.getSize() > maxPresetFileBytes)
    {
        refusal = in.openedOk() ? "grew past the size limit while read" : "not readable";
        return std::nullopt;
    }
    return data;
}

// The root element, or null with why in refusal.
std::unique_ptr<juce::XmlElement> parsePresetDocument(const juce::MemoryBlock& bytes, juce::String& refusal)
{
    // The reader's reason is taken as it is. If the root exists but its tag differs from rootTag,
    // compared without case, that reason is replaced with a refusal of its own.
    auto [root, why] = orbel::xml::readXml(bytes.getData(), bytes.getSize(),
                                           {static_cast<size_t>(maxPresetFileBytes), maxElementDepth});
    refusal = why;
    if (root != nullptr && !root->getTagName().equalsIgnoreCase(rootTag))
        refusal = "the root element is not <" + rootTag + ">";
    if (refusal.isNotEmpty())
        return nullptr;
    return std::move(root);
}

orbel::DiskWrite replaceWithText(const juce::File& file, const juce::String& text)
{
    return orbel::writeThenRename(file, text.toRawUTF8(), text.getNumBytesAsUTF8());
}
} // namespace

juce::StringArray parseTags(const juce::String& text)
{
    juce::StringArray tags;
    // The text is split at commas and semicolons, so "#Bass, pad;#Bass" gives "bass" and "pad",
    // with the repeated tag dropped.
    for (auto token : juce::StringArray::fromTokens(text, ",;", "\""))
    {
        token = token.trim();
        // Every leading "#" is removed, so "##lead" becomes "lead". Trimming again afterwards
        // removes any space between the "#" and the word.
        while (token.startsWithChar('#'))
            token = token.substring(1);
        token = token.trim().toLowerCase();
        if (token.isNotEmpty())
            tags.addIfNotAlreadyThere(token);
    }
    return tags;
}

bool isPresetMetaAttribute(const juce::String& attributeName)
{
    return attributeName == nameAttribute || attributeName == categoryAttribute ||
           attributeName == tagsAttribute || attributeName == descriptionAttribute;
}

juce::String presetFileText(const PresetData& preset)
{
    juce::XmlElement root(rootTag);
    // Excluded parameters and values named like metadata attributes are skipped, so the four
    // metadata attributes set below are the only ones that carry those names.
    for (const auto& value : preset.values)
    {
        const auto id = value.name.toString();
        if (!isExcludedParameter(id) && !isPresetMetaAttribute(id))
            root.setAttribute(value.name, static_cast<double>(value.value));
    }
    root.setAttribute(nameAttribute, preset.name.trim());
    root.setAttribute(categoryAttribute, categoryOrDefault(preset.meta.category));
    // Tags are joined with ", " so that parseTags reads them back as the same list.
    root.setAttribute(tagsAttribute, preset.meta.tags.joinIntoString(", "));
    root.setAttribute(descriptionAttribute, preset.meta.description.trim());
    return root.toString();
}

orbel::DiskWrite writePresetFile(const juce::File& file, const PresetData& preset)
{
    // An empty path or a folder is refused before anything is written, with ENOENT or EISDIR as
    // the reason for the caller to describe.
    if (file.getFullPathName().isEmpty())
        return orbel::DiskWrite::failure(ENOENT, file);
    if (file.isDirectory())
        return orbel::DiskWrite::failure(EISDIR, file);
    return replaceWithText(file, presetFileText(preset));
}

PresetData readPresetFile(const juce::File& file)
{
    PresetData preset;
    const auto bytes = readLimitedBytes(file, preset.refusal);
    if (!bytes)
        return preset;
    const auto root = parsePresetDocument(*bytes, preset.refusal);
    if (root == nullptr)
        return preset;

    // A document without a name attribute takes its file name, so "Warm Pad.solk" gives "Warm
    // Pad". A name attribute that is present but empty stays empty.
    preset.name = root->hasAttribute(nameAttribute) ? root->getStringAttribute(nameAttribute)
                                                    : file.getFileNameWithoutExtension();
    preset.meta.category = categoryOrDefault(root->getStringAttribute(categoryAttribute, defaultCategory));
    preset.meta.tags = parseTags(root->getStringAttribute(tagsAttribute));
    preset.meta.description = root->getStringAttribute(descriptionAttribute).trim();

    // Every non-metadata attribute whose trimmed text looks numeric becomes a value. Other
    // attributes are dropped without a refusal.
    for (int i = 0; i < root->getNumAttributes(); ++i)
    {
        const auto& name = root->getAttributeName(i);
        const auto value = root->getAttributeValue(i).trim();
        if (!isPresetMetaAttribute(name) && isNumberText(value))
            preset.values.set(name, value.getDoubleValue());
    }
    // valid is set only here, so every early return above leaves it false with a reason.
    preset.valid = true;
    return preset;
}

} // namespace marqen
