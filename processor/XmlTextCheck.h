#pragma once

#include <juce_core/juce_core.h>

namespace marqen
{

// Checks XML text from outside before the framework's recursive parser sees it: no document type declaration
// (the parser expands its entities without limit), every tag closed, every element ended, and elements
// nested no deeper than maxDepth. The parser itself accepts a document cut off inside its root tag and
// recurses once per level of any nesting.
enum class XmlTextProblem
{
    none,
    documentType,
    tooDeep,
    unbalanced // a tag, comment or element left open, or an end tag without its start
};
XmlTextProblem findXmlTextProblem(const juce::String& text, int maxDepth);
bool isBoundedXmlText(const juce::String& text, int maxDepth);

// The root element of text that passed the check above, or null when the parser met any fault, also one it
// only records and recovers from (such as an unclosed tag).
std::unique_ptr<juce::XmlElement> parseWellFormedXml(const juce::String& text);

} // namespace marqen
