#include "processor/PresetFile.h"

#include "processor/PresetValues.h"

#if !JUCE_WINDOWS
#include <cstdio>
#endif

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

juce::String categoryOrDefault(const juce::String& category)
{
    const auto trimmed = category.trim();
    return trimmed.isEmpty() ? defaultCategory : trimmed;
}

bool isNumberText(const juce::String& text)
{
    return text.isNotEmpty() && text.containsOnly("0123456789.-+eE") && text.containsAnyOf("0123456789");
}

bool startsWith(juce::String::CharPointerType p, const char* prefix)
{
    const juce::CharPointer_ASCII start(prefix);
    return juce::CharacterFunctions::compareUpTo(p, start, (int)start.length()) == 0;
}

// Moves p past the next occurrence of terminator; false when there is none.
bool skipPast(juce::String::CharPointerType& p, const char* terminator)
{
    const juce::CharPointer_ASCII end(terminator);
    const auto found = juce::CharacterFunctions::find(p, end);
    if (found.isEmpty())
        return false;
    p = found + (int)end.length();
    return true;
}

// Comments, CDATA sections and processing instructions may hold quotes and angle brackets of their own.
enum class Markup
{
    tag,
    skipped,
    unterminated
};

// p is just past a "<": skips a comment, CDATA section or processing instruction that starts there.
Markup skipMarkupWithoutTags(juce::String::CharPointerType& p)
{
    const char* terminator = startsWith(p, "!--")        ? "-->"
                             : startsWith(p, "![CDATA[") ? "]]>"
                             : *p == '?'                 ? "?>"
                                                         : nullptr;
    if (terminator == nullptr)
        return Markup::tag;
    return skipPast(p, terminator) ? Markup::skipped : Markup::unterminated;
}

// Checks the tag structure before the framework's recursive parser sees the text: every tag is closed,
// every element ends, and elements nest no deeper than maxDepth. The parser itself accepts a document cut
// off inside its root tag and would recurse once per level of any nesting.
bool hasSoundStructure(const juce::String& text, int maxDepth)
{
    int depth = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        if (p.getAndAdvance() != '<')
            continue;
        const auto markup = skipMarkupWithoutTags(p);
        if (markup == Markup::unterminated)
            return false;
        if (markup == Markup::skipped)
            continue;
        const auto kind = *p;
        const bool isElement = kind != '!';
        if (kind == '/')
            --depth;
        else if (isElement && ++depth > maxDepth)
            return false;

        juce::juce_wchar quote = 0, previous = 0;
        for (;; ++p) // to the end of the tag, skipping quoted attribute values
        {
            if (p.isEmpty())
                return false;
            const auto c = *p;
            if (quote != 0)
                quote = c == quote ? 0 : quote;
            else if (c == '"' || c == '\'')
                quote = c;
            else if (c == '>')
                break;
            previous = c;
        }
        if (isElement && kind != '/' && previous == '/')
            --depth;
        if (depth < 0)
            return false;
    }
    return depth == 0;
}

std::optional<juce::String> readLimitedText(const juce::File& file)
{
    if (file.getFullPathName().isEmpty() || !file.existsAsFile() || file.getSize() > maxPresetFileBytes)
        return std::nullopt;
    juce::FileInputStream in(file);
    if (!in.openedOk())
        return std::nullopt;
    juce::MemoryBlock data;
    in.readIntoMemoryBlock(data, maxPresetFileBytes + 1);
    if ((juce::int64)data.getSize() > maxPresetFileBytes)
        return std::nullopt;
    return juce::String::createStringFromData(data.getData(), (int)data.getSize());
}

std::unique_ptr<juce::XmlElement> parsePresetDocument(const juce::String& text)
{
    if (text.containsIgnoreCase("<!DOCTYPE") || !hasSoundStructure(text, maxElementDepth))
        return nullptr;
    juce::XmlDocument document(text);
    auto root = document.getDocumentElement();
    // The parser recovers from some faults, such as an unclosed tag, and only records them.
    if (root == nullptr || document.getLastParseError().isNotEmpty() ||
        !root->getTagName().equalsIgnoreCase(rootTag))
        return nullptr;
    return root;
}

bool replaceWithText(const juce::File& file, const juce::String& text)
{
    const auto temporary =
        file.getSiblingFile("." + file.getFileName() + ".tmp" +
                            juce::String::toHexString(juce::Random::getSystemRandom().nextInt64()));
    bool written = false;
    {
        juce::FileOutputStream out(temporary);
        written = out.openedOk() && out.writeText(text, false, false, nullptr);
        out.flush();
        written = written && out.getStatus().wasOk();
    }
#if JUCE_WINDOWS
    written = written && temporary.moveFileTo(file);
#else
    // rename replaces the target in one step: a reader sees the old file or the new one, never a part.
    written = written &&
              std::rename(temporary.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) == 0;
#endif
    if (!written)
        temporary.deleteFile();
    return written;
}
} // namespace

juce::StringArray parseTags(const juce::String& text)
{
    juce::StringArray tags;
    for (auto token : juce::StringArray::fromTokens(text, ",;", "\""))
    {
        token = token.trim();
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
    for (const auto& value : preset.values)
    {
        const auto id = value.name.toString();
        if (!isExcludedParameter(id) && !isPresetMetaAttribute(id))
            root.setAttribute(value.name, static_cast<double>(value.value));
    }
    root.setAttribute(nameAttribute, preset.name.trim());
    root.setAttribute(categoryAttribute, categoryOrDefault(preset.meta.category));
    root.setAttribute(tagsAttribute, preset.meta.tags.joinIntoString(", "));
    root.setAttribute(descriptionAttribute, preset.meta.description.trim());
    return root.toString();
}

bool writePresetFile(const juce::File& file, const PresetData& preset)
{
    if (file.getFullPathName().isEmpty() || file.isDirectory())
        return false;
    return replaceWithText(file, presetFileText(preset));
}

PresetData readPresetFile(const juce::File& file)
{
    const auto text = readLimitedText(file);
    if (!text)
        return {};
    const auto root = parsePresetDocument(*text);
    if (root == nullptr)
        return {};

    PresetData preset;
    preset.name = root->hasAttribute(nameAttribute) ? root->getStringAttribute(nameAttribute)
                                                    : file.getFileNameWithoutExtension();
    preset.meta.category = categoryOrDefault(root->getStringAttribute(categoryAttribute, defaultCategory));
    preset.meta.tags = parseTags(root->getStringAttribute(tagsAttribute));
    preset.meta.description = root->getStringAttribute(descriptionAttribute).trim();

    for (int i = 0; i < root->getNumAttributes(); ++i)
    {
        const auto& name = root->getAttributeName(i);
        const auto value = root->getAttributeValue(i).trim();
        if (!isPresetMetaAttribute(name) && isNumberText(value))
            preset.values.set(name, value.getDoubleValue());
    }
    preset.valid = true;
    return preset;
}

} // namespace marqen
