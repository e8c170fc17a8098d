/*
 * Writes an element tree as one line of XML, walking it with an explicit stack, not recursion, and
 * escaping attribute values and text as it goes; the collected UTF-8 bytes become a string only at
 * the end.
 */
#include "services/XmlSingleLine.h"

#include "services/Utf8Bytes.h"

#include <cstring>
#include <string>
#include <vector>

namespace orbel::xml
{
namespace
{
bool writtenAsItIs(juce::juce_wchar c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // strchr also matches the terminating zero, so a character of 0 would pass; appendEscaped
    // returns on 0 before asking.
    return c < 0x80 && std::strchr(" .,;:-()_+=?!$#@[]/|*%~{}'\\", static_cast<int>(c)) != nullptr;
}

void appendEscaped(std::string& out, const juce::String& text, bool inAttribute)
{
    for (auto p = text.getCharPointer();;)
    {
        const auto c = p.getAndAdvance();
        if (c == 0)
            return;
        if (writtenAsItIs(c))
            out += static_cast<char>(c);
        else if (c == '&')
            out += "&amp;";
        else if (c == '"')
            out += "&quot;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '<')
            out += "&lt;";
        else if ((c == '\n' || c == '\r') && !inAttribute)
            out += static_cast<char>(c);
        else
            out += "&#" + std::to_string(static_cast<juce::uint32>(c)) + ";";
    }
}

void appendStartTag(std::string& out, const juce::XmlElement& element)
{
    out += '<';
    out += element.getTagName().toStdString();
    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        out += ' ';
        out += element.getAttributeName(i).toStdString();
        out += "=\"";
        appendEscaped(out, element.getAttributeValue(i), true);
        out += '"';
    }
    // An element with no children closes its own tag, as <a x="1"/>.
    out += element.getFirstChildElement() != nullptr ? ">" : "/>";
}
} // namespace

juce::String singleLineText(const juce::XmlElement& element)
{
    std::string out;
    // The elements whose end tag is still to come, each with its next child; no call per nesting level.
    std::vector<std::pair<const juce::XmlElement*, const juce::XmlElement*>> open;
    const auto enter = [&](const juce::XmlElement& e)
    {
        if (e.isTextElement())
            return appendEscaped(out, e.getText(), false);
        appendStartTag(out, e);
        if (const auto* child = e.getFirstChildElement())
            open.emplace_back(&e, child);
    };

    enter(element);
    while (!open.empty())
    {
        // next refers into the vector, so it is advanced before enter: enter may push onto open
        // and move the pairs, leaving the reference dangling.
        auto& [parent, next] = open.back();
        if (next == nullptr)
        {
            // With every child written, the element's end tag follows.
            out += "</" + parent->getTagName().toStdString() + ">";
            open.pop_back();
            continue;
        }
        const auto* child = next;
        next = child->getNextElement();
        enter(*child);
    }
    return stringOfBytes(out);
}

} // namespace orbel::xml
