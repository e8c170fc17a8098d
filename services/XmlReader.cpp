/*
 * Reads XML bytes into a framework element tree with expat, refusing what the limits and rules
 * forbid. parse first checks the size and a UTF-16 byte order mark. It then creates a parser,
 * makes a TreeBuilder its user data and installs handlers that pass each expat event to the
 * builder, and parses all the bytes in one call. TreeBuilder keeps a stack of open elements and
 * the text gathered since the last tag. On a refusal it records the first Problem and stops the
 * parser; otherwise expat's error code is mapped to a Problem, and describe puts either into
 * words.
 */
#include "services/XmlReader.h"

#include "services/Utf8Bytes.h"

#include <expat.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <string>
#include <vector>

namespace orbel::xml
{
namespace
{
// One open element and the children read so far. The framework's element appends a child by walking its
// list, so children are collected here and linked once the element ends.
struct OpenElement
{
    std::unique_ptr<juce::XmlElement> element;
    // Kept in document order; endElement links them to element only when it ends.
    std::vector<std::unique_ptr<juce::XmlElement>> children;
};

class TreeBuilder
{
  public:
    // limits is copied, so the caller's ReadLimits need not outlive the builder; parserToStop must
    // be the parser whose events reach this builder.
    TreeBuilder(XML_Parser parserToStop, const ReadLimits& readLimits)
        : parser(parserToStop), limits(readLimits)
    {
    }

    // After a stop the parser may still report the end of an empty element or some text: it is ignored.
    bool stopped() const { return problem != Problem::none; }

    void startElement(const XML_Char* name, const XML_Char** attributes)
    {
        if (stopped())
            return;
        // Text before a start tag belongs to the parent, so it is added as the parent's child
        // before the new element joins the stack.
        addPendingText();
        // open.size() is the depth of the new element's parent: with maxDepth 2 a root and its
        // child are read, and a grandchild finds 2 open elements and stops the read.
        if (static_cast<int>(open.size()) >= limits.maxDepth)
            return stop(Problem::tooDeep);
        auto element = std::make_unique<juce::XmlElement>(juce::String::fromUTF8(name));
        int count = 0;
        // expat passes attributes as a null-terminated array of name and value in turn, hence the
        // step of two.
        for (auto** attribute = attributes; *attribute != nullptr; attribute += 2)
        {
            // With the limit of 1024 the 1025th attribute stops the read, and the element built so
            // far is dropped.
            if (++count > maxAttributesPerElement)
                return stop(Problem::tooManyAttributes);
            element->setAttribute(juce::Identifier(juce::String::fromUTF8(attribute[0])),
                                  juce::String::fromUTF8(attribute[1]));
        }
        open.push_back({std::move(element), {}});
        // Lets problemOf tell a text cut off inside an element from one that never had an element.
        startedAnElement = true;
    }

    void endElement()
    {
        if (stopped())
            return;
        // Text just before the end tag is the last child of the element that ends.
        addPendingText();
        // expat matches each end tag to the latest open start tag, so the top of the stack is the
        // element that ends.
        auto finished = std::move(open.back());
        open.pop_back();
        // Prepending from the last child back to the first puts each at the head of the list,
        // which costs no walk and leaves the children in document order.
        for (auto child = finished.children.rbegin(); child != finished.children.rend(); ++child)
            finished.element->prependChildElement(child->release());
        // The outermost element becomes the root; any other goes to the end of its parent's list.
        if (open.empty())
            root = std::move(finished.element);
        else
            open.back().children.push_back(std::move(finished.element));
    }

    void characters(const XML_Char* text, int length)
    {
        if (stopped())
            return;
        (insideCdata ? cdata : pendingText).append(text, static_cast<size_t>(length));
    }

    void startCdata()
    {
        if (stopped())
            return;
        // Text before the section is added first, so it stays a text element of its own ahead of
        // the CDATA one.
        addPendingText();
        insideCdata = true;
    }

    // Every CDATA section is a text element of its own, as the framework makes it, even when it is empty.
    void endCdata()
    {
        if (stopped())
            return;
        insideCdata = false;
        // addText keeps the section even when empty or only white space, unlike addPendingText.
        addText(cdata);
        cdata.clear();
    }

    void stop(Problem why)
    {
        // Only the first reason is kept, so a stop from an event expat reports later cannot change
        // it.
        if (problem == Problem::none)
            problem = why;
        // XML_FALSE aborts rather than suspends, so XML_Parse returns an error and parse takes the
        // reason from problem, not from expat's error code.
        XML_StopParser(parser, XML_FALSE);
    }

    // The document declares an encoding other than UTF-8.
    void declared(const XML_Char* encoding)
    {
        // A declaration without an encoding, for which expat gives null, or with UTF-8 in any
        // letter case, is accepted.
        if (stopped() || encoding == nullptr || juce::String::fromUTF8(encoding).equalsIgnoreCase("UTF-8"))
            return;
        // Kept so describe can name the declared encoding.
        otherEncoding = juce::String::fromUTF8(encoding);
        stop(Problem::encoding);
    }

    Problem stoppedFor() const { return problem; }
    const juce::String& declaredEncoding() const { return otherEncoding; }
    bool hasStartedAnElement() const { return startedAnElement; }
    std::unique_ptr<juce::XmlElement> takeRoot() { return std::move(root); }

  private:
    // Text between tags, comments left out; white space alone is no text element.
    void addPendingText()
    {
        if (!pendingText.empty())
        {
            const auto text = stringOfBytes(pendingText);
            // The bytes are decoded here only to test for characters other than white space;
            // addText decodes them again.
            if (text.containsNonWhitespaceChars())
                addText(pendingText);
        }
        // Cleared even when dropped, so white space never joins the next run of text.
        pendingText.clear();
    }

    void addText(const std::string& text)
    {
        // Text with no open element has no parent and is dropped.
        if (!open.empty())
            open.back().children.push_back(
                std::unique_ptr<juce::XmlElement>(juce::XmlElement::createTextElement(stringOfBytes(text))));
    }

    XML_Parser parser;
    ReadLimits limits;
    // The elements whose end tag is still to come; its size is the current depth.
    std::vector<OpenElement> open;
    std::unique_ptr<juce::XmlElement> root;
    // Raw UTF-8 bytes from expat: pendingText is the text since the last tag, cdata the text of
    // the section being read.
    std::string pendingText, cdata;
    juce::String otherEncoding;
    bool insideCdata = false;
    bool startedAnElement = false;
    Problem problem = Problem::none;
};

TreeBuilder& builderOf(void* userData)
{
    // userData is the builder parse set; it lives only as long as that call of parse.
    return *static_cast<TreeBuilder*>(userData);
}

void setHandlers(XML_Parser parser)
{
    // Each lambda captures nothing, so it converts to the function pointer expat takes, and finds
    // the builder through userData.
    XML_SetElementHandler(
        parser,
        [](void* b, const XML_Char* name, const XML_Char** atts) { builderOf(b).startElement(name, atts); },
        [](void* b, const XML_Char*) { builderOf(b).endElement(); });
    XML_SetCharacterDataHandler(parser,
                                [](void* b, const XML_Char* s, int len) { builderOf(b).characters(s, len); });
    XML_SetCdataSectionHandler(
        parser, [](void* b) { builderOf(b).startCdata(); }, [](void* b) { builderOf(b).endCdata(); });
    // A document type may declare entities that expand without bound; nothing this program reads has one.
    XML_SetStartDoctypeDeclHandler(parser, [](void* b, const XML_Char*, const XML_Char*, const XML_Char*, int)
                                   { builderOf(b).stop(Problem::documentType); });
    // Any entity declaration stops the read, so only the five predefined entities and character
    // references are left to appear.
    XML_SetEntityDeclHandler(parser, [](void* b, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                        const XML_Char*, const XML_Char*, const XML_Char*)
                             { builderOf(b).stop(Problem::entity); });
    // Parameter entities and any external subset are never read.
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetXmlDeclHandler(parser, [](void* b, const XML_Char*, const XML_Char* encoding, int)
                          { builderOf(b).declared(encoding); });
}

bool startsWithUtf16ByteOrderMark(const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    // FF FE and FE FF are the two UTF-16 byte order marks; checked before parsing, so such a text
    // is refused as the wrong encoding, not as malformed XML.
    return numBytes >= 2 &&
           ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff));
}

Problem problemOf(XML_Error error, bool startedAnElement)
{
    // Every error expat gives about an entity is reported as a refused entity.
    const XML_Error entityErrors[] = {
        XML_ERROR_UNDEFINED_ENTITY,         XML_ERROR_RECURSIVE_ENTITY_REF,
        XML_ERROR_BINARY_ENTITY_REF,        XML_ERROR_ATTRIBUTE_EXTERNAL_ENTITY_REF,
        XML_ERROR_EXTERNAL_ENTITY_HANDLING, XML_ERROR_ENTITY_DECLARED_IN_PE};
    if (std::find(std::begin(entityErrors), std::end(entityErrors), error) != std::end(entityErrors))
        return Problem::entity;
    // The text ended while a token or an element was still open.
    if (error == XML_ERROR_UNCLOSED_TOKEN || error == XML_ERROR_UNCLOSED_CDATA_SECTION ||
        (error == XML_ERROR_NO_ELEMENTS && startedAnElement))
        return Problem::unclosed;
    return Problem::malformed;
}

juce::String describe(Problem problem, const ReadLimits& limits, XML_Parser parser,
                      const juce::String& declaredEncoding = {})
{
    switch (problem)
    {
    case Problem::none:
        return {};
    case Problem::tooLarge:
        return "larger than " + juce::String(static_cast<juce::uint64>(limits.maxBytes)) + " bytes";
    case Problem::documentType:
        return "a document type declaration";
    case Problem::entity:
        return "an entity other than the five predefined ones";
    case Problem::tooDeep:
        return "nesting deeper than " + juce::String(limits.maxDepth);
    case Problem::tooManyAttributes:
        return "more than " + juce::String(maxAttributesPerElement) + " attributes on one element";
    case Problem::unclosed:
        return "an unclosed element, tag or comment";
    case Problem::encoding:
        return declaredEncoding.isNotEmpty() ? "not UTF-8: it declares " + declaredEncoding
                                             : juce::String("not UTF-8: a UTF-16 byte order mark");
    case Problem::malformed:
        break;
    }
    // Only a malformed text reaches here, and it always has a parser; every earlier case ignores
    // parser, which may be null for them.
    return "malformed XML: " + juce::String(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
           juce::String(static_cast<juce::uint64>(XML_GetCurrentLineNumber(parser))) + ", column " +
           juce::String(static_cast<juce::uint64>(XML_GetCurrentColumnNumber(parser) + 1));
}

struct ParserDeleter
{
    void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

// Every text is read as UTF-8, the one encoding this program writes: a document that says it is in another
// would read to a tree that, written again as UTF-8, may not read back.
Reading parse(const void* data, size_t numBytes, const ReadLimits& limits)
{
    // expat takes the length as an int, so a text over INT_MAX bytes is refused as too large even
    // under a larger maxBytes.
    if (numBytes > limits.maxBytes || numBytes > static_cast<size_t>(INT_MAX))
        return {{nullptr, describe(Problem::tooLarge, limits, nullptr)}, Problem::tooLarge};
    if (startsWithUtf16ByteOrderMark(data, numBytes))
        return {{nullptr, describe(Problem::encoding, limits, nullptr)}, Problem::encoding};

    const std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreate("UTF-8"));
    if (parser == nullptr)
        return {{nullptr, "no memory to read it"}, Problem::malformed};
    TreeBuilder builder(parser.get(), limits);
    XML_SetUserData(parser.get(), &builder);
    setHandlers(parser.get());

    // Null data of zero bytes is parsed as an empty text, which expat reports as having no
    // elements: a malformed refusal.
    const auto* bytes = data != nullptr ? static_cast<const char*>(data) : "";
    // XML_TRUE marks these as the last bytes, so an element still open at the end is an error now
    // rather than a wait for more.
    if (XML_Parse(parser.get(), bytes, static_cast<int>(numBytes), XML_TRUE) == XML_STATUS_OK)
        return {{builder.takeRoot(), {}}, Problem::none};

    auto problem = builder.stoppedFor();
    // A reason the builder recorded wins over expat's error code, which after an abort names only
    // the abort.
    if (problem == Problem::none)
        problem = problemOf(XML_GetErrorCode(parser.get()), builder.hasStartedAnElement());
    return {{nullptr, describe(problem, limits, parser.get(), builder.declaredEncoding())}, problem};
}
} // namespace

Reading readXmlWithProblem(const void* data, size_t numBytes, const ReadLimits& limits)
{
    return parse(data, numBytes, limits);
}

ReadResult readXml(const void* data, size_t numBytes, const ReadLimits& limits)
{
    return readXmlWithProblem(data, numBytes, limits).result;
}

ReadResult readXml(const juce::String& text, const ReadLimits& limits)
{
    const auto bytes = utf8BytesOf(text);
    // The string's own UTF-8 bytes are read, so its text never meets the UTF-16 check or an
    // undecodable byte.
    return parse(bytes.data(), bytes.size(), limits).result;
}

} // namespace orbel::xml
