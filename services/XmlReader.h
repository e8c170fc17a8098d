#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace orbel::xml
{

// XML from outside (host states, preset files, the settings file) is read with a streaming parser that keeps
// no call per nesting level: the tree is built from its events with an explicit stack, and reading stops at
// the first element deeper than maxDepth (the root element is at depth 1).
struct ReadLimits
{
    size_t maxBytes;
    int maxDepth;
};

// element is null when the text was refused; refusal then says why, in words fit for a log line.
struct ReadResult
{
    std::unique_ptr<juce::XmlElement> element;
    juce::String refusal;
};

// Refused: more than maxBytes, a document type declaration, an entity other than the five predefined ones,
// nesting deeper than maxDepth, an element with more than maxAttributesPerElement attributes, a text that is
// not UTF-8 (a declared encoding other than UTF-8, a UTF-16 byte order mark, bytes that are no UTF-8), and
// anything else that is not well-formed XML (an unclosed element).
// The tree is the one the framework's own XML parser gives for the same document: attributes in document
// order, text as text elements (each CDATA section one of its own), text of white space alone dropped,
// comments and processing instructions skipped.
ReadResult readXml(const void* data, size_t numBytes, const ReadLimits& limits);
ReadResult readXml(const juce::String& text, const ReadLimits& limits);

// No file this program writes comes near this; the framework's element adds each attribute in linear time.
constexpr int maxAttributesPerElement = 1024;

// Why a text was refused, for callers that answer each reason in their own words.
enum class Problem
{
    none,
    tooLarge,
    documentType,
    entity,
    tooDeep,
    tooManyAttributes,
    unclosed, // the text ends inside a tag, a comment or an element
    encoding, // it says it is in an encoding other than UTF-8
    malformed
};

struct Reading
{
    ReadResult result;
    Problem problem = Problem::none;
};

// readXml with the reason of a refusal as a value as well as in words.
Reading readXmlWithProblem(const void* data, size_t numBytes, const ReadLimits& limits);

} // namespace orbel::xml
