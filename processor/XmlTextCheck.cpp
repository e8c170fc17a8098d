/*
 * Scans XML text once, without building a tree. It counts element depth while skipping comments,
 * CDATA sections, processing instructions and quoted attribute values, so the framework's parser
 * only receives text it cannot recurse into too deeply. parseWellFormedXml then parses the text
 * and drops any result that carries a recorded error.
 */
#include "processor/XmlTextCheck.h"

namespace marqen
{
namespace
{
bool startsWith(juce::String::CharPointerType p, const char* prefix)
{
    const juce::CharPointer_ASCII start(prefix);
    // Compares only as many characters as the prefix has, so a longer text still matches.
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
} // namespace

XmlTextProblem findXmlTextProblem(const juce::String& text, int maxDepth)
{
    // Refused anywhere in the text and in any letter case, even inside a comment or CDATA section.
    if (text.containsIgnoreCase("<!DOCTYPE"))
        return XmlTextProblem::documentType;
    int depth = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        if (p.getAndAdvance() != '<')
            continue;
        const auto markup = skipMarkupWithoutTags(p);
        if (markup == Markup::unterminated)
            return XmlTextProblem::unbalanced;
        if (markup == Markup::skipped)
            continue;
        const auto kind = *p;
        // Other '<!' markup, such as a declaration, is scanned to its '>' but neither opens nor
        // closes an element.
        const bool isElement = kind != '!';
        // Depth rises before the end of the tag is seen, so a self-closing tag also counts. With
        // maxDepth 2, '<a><b><c/></b></a>' fails at c.
        if (kind == '/')
            --depth;
        else if (isElement && ++depth > maxDepth)
            return XmlTextProblem::tooDeep;

        juce::juce_wchar quote = 0, previous = 0;
        for (;; ++p) // to the end of the tag, skipping quoted attribute values
        {
            if (p.isEmpty())
                return XmlTextProblem::unbalanced;
            const auto c = *p;
            // A '>' inside a quoted value does not end the tag, and a quote ends only at the same
            // quote character.
            if (quote != 0)
                quote = c == quote ? 0 : quote;
            else if (c == '"' || c == '\'')
                quote = c;
            else if (c == '>')
                break;
            previous = c;
        }
        // previous holds the character just before '>', so '/>' closes the element this tag has
        // just opened.
        if (isElement && kind != '/' && previous == '/')
            --depth;
        if (depth < 0)
            return XmlTextProblem::unbalanced;
    }
    return depth == 0 ? XmlTextProblem::none : XmlTextProblem::unbalanced;
}

bool isBoundedXmlText(const juce::String& text, int maxDepth)
{
    return findXmlTextProblem(text, maxDepth) == XmlTextProblem::none;
}

std::unique_ptr<juce::XmlElement> parseWellFormedXml(const juce::String& text)
{
    juce::XmlDocument document(text);
    auto root = document.getDocumentElement();
    // A root the parser recovered despite an error is dropped as well.
    return document.getLastParseError().isEmpty() ? std::move(root) : nullptr;
}

} // namespace marqen
