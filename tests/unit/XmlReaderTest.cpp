/*
 * Checks the program's XML reader against the framework's parser and against texts it must refuse.
 * readXml gives either a tree in element or a refusal sentence, and readXmlWithProblem gives a
 * Problem code; problemOf and nested are shorthands for feeding texts to them. The tests cover
 * trees that must match the framework's parse both in structure and as rewritten text, broken and
 * hostile texts each mapped to one Problem, the wording of refusals, limits that hold at their
 * exact value, and the refusal of any encoding other than UTF-8.
 */
#include "services/XmlReader.h"

#include "support/HostileXml.h"

#include <gtest/gtest.h>

using orbel::xml::Problem;
using orbel::xml::ReadLimits;
using orbel::xml::readXml;
using orbel::xml::readXmlWithProblem;

namespace
{
// At most 1 << 20 = 1048576 bytes and at most 16 nested elements, the root counting as one; the
// hostile texts are built to fit the byte limit.
constexpr ReadLimits stateLimits{1 << 20, 16};

// Gives only the Problem code of a read, for tests that check the kind of refusal rather than its
// wording; uses stateLimits unless a test passes its own.
Problem problemOf(const std::string& text, const ReadLimits& limits = stateLimits)
{
    return readXmlWithProblem(text.data(), text.size(), limits).problem;
}

// Builds depth empty elements named a, each inside the previous one: nested(3) is
// "<a><a><a></a></a></a>", three levels.
std::string nested(int depth)
{
    return hostilexml::repeated("<a>", static_cast<size_t>(depth)) +
           hostilexml::repeated("</a>", static_cast<size_t>(depth));
}
} // namespace

// Every document this program writes, and hand-made ones with the usual XML furniture, read to the same tree
// as the framework's own parser gives.
TEST(XmlReader, ReadsTheSameTreeAsTheFrameworksParser)
{
    juce::XmlElement written("SOLKPRESET");
    written.setAttribute("input", 5.300000190734863);
    written.setAttribute("presetName", "Tom & Jerry's <\"best\">\n\tline\r two");
    written.setAttribute("presetDescription",
                         juce::String::fromUTF8("Gr\xc3\xbc\xc3\x9f \xe2\x86\x92 \xf0\x9f\x8e\xb8"));
    auto* child = written.createNewChildElement("VALUE");
    child->setAttribute("name", "recentPresets");
    child->setAttribute("val", "U:Bass\nF:Drum Punch");
    child->addTextElement("a < b & c");
    written.createNewChildElement("MIDI");

    // Three writings of the same tree by the framework (with header, single-line, without header),
    // then hand-made texts with comments, processing instructions, character references, CDATA and
    // deep nesting within stateLimits.
    const juce::String documents[] = {
        written.toString(),
        written.toString(juce::XmlElement::TextFormat().singleLine()),
        written.toString(juce::XmlElement::TextFormat().withoutHeader()),
        R"(<?xml version="1.0"?><!-- a comment --><R b="2" a="1"><?note it's > fine?><C/>  <D>text</D></R>)",
        "<R>\r\n  one <!-- cut --> two &amp; &#65;&#x42; <C/> three </R>",
        "<R><![CDATA[ it's <b> ]]><![CDATA[]]>  <![CDATA[x]]>after</R>",
        "<R><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a/></a></a></a></a></a></a></a></a></a></a></a></a>"
        "</a></a></R>",
        "<R a='single'>\n</R>\n<!-- after -->\n",
    };
    for (const auto& text : documents)
    {
        // The framework's parse is the reference, so each text must be one it accepts or the
        // comparison would mean nothing.
        const auto expected = juce::parseXML(text);
        ASSERT_NE(expected, nullptr) << text;
        const auto read = readXml(text, stateLimits);
        ASSERT_NE(read.element, nullptr) << text << ": " << read.refusal;
        EXPECT_TRUE(read.refusal.isEmpty());
        // isEquivalentTo with false also compares attribute order; the toString check below
        // compares the whole written form byte for byte.
        EXPECT_TRUE(read.element->isEquivalentTo(expected.get(), false)) << text;
        EXPECT_EQ(read.element->toString(), expected->toString()) << text;
    }
}

TEST(XmlReader, RefusesHostileAndBrokenTextsWithTheirReason)
{
    // Each case carries a name, so a failing EXPECT_EQ reports which text gave the wrong Problem.
    const struct
    {
        std::string what;
        std::string text;
        Problem problem;
    } cases[] = {
        {"empty", "", Problem::malformed},
        {"no XML", "input=5", Problem::malformed},
        {"cut inside the root tag", R"(<R input="5.0" presetNa)", Problem::unclosed},
        {"root tag never closed", R"(<R input="5.0")", Problem::unclosed},
        {"root element never ended", "<R><a>", Problem::unclosed},
        {"open comment", "<R/><!-- it's", Problem::unclosed},
        {"open CDATA section", "<R><![CDATA[ x", Problem::unclosed},
        {"end tag without its start", "<R></a></R>", Problem::malformed},
        {"two roots", "<R/><R/>", Problem::malformed},
        {"a double hyphen inside a comment", "<!-- a -- b --><R/>", Problem::malformed},
        {"the same attribute twice", R"(<R a="1" a="2"/>)", Problem::malformed},
        {"a character reference to zero", "<R a=\"&#0;\"/>", Problem::malformed},
        {"an entity named without its semicolon", "<R a=\"&amp\"/>", Problem::malformed},
        {"an unknown entity in text", "<R>&e;</R>", Problem::entity},
        {"an external document type", R"(<!DOCTYPE R SYSTEM "/etc/passwd"><R/>)", Problem::documentType},
        {"nesting one deeper than the limit", "<R>" + nested(16) + "</R>", Problem::tooDeep},
        {"too many attributes",
         "<R " +
             []
             {
                 std::string a;
                 // i runs up to maxAttributesPerElement inclusive, so the element gets one
                 // attribute more than allowed; with a limit of 3 it would get a0 to a3, four in
                 // all.
                 for (int i = 0; i <= orbel::xml::maxAttributesPerElement; ++i)
                     a += "a" + std::to_string(i) + "=\"\" ";
                 return a;
             }() +
             "/>",
         Problem::tooManyAttributes},
    };
    // Only the Problem code is checked here; the wording of refusals is checked in
    // RefusalsSayWhyInWords.
    for (const auto& c : cases)
        EXPECT_EQ(problemOf(c.text), c.problem) << c.what;

    // A comment or processing instruction inside a tag, and a processing instruction without a target, are
    // not XML; "<!-->" opens a comment that ends at the next "-->", as it should.
    const Problem hostile[] = {Problem::malformed, Problem::malformed, Problem::tooDeep,
                               Problem::malformed, Problem::tooDeep,   Problem::documentType,
                               Problem::entity,    Problem::malformed};
    // The hostile texts come in a fixed order, and hostile[i] is the Problem expected for
    // texts[i]; the size check keeps the two arrays in step when a text is added or removed.
    const auto texts = hostilexml::hostileXmlTexts("R", stateLimits.maxBytes);
    ASSERT_EQ(texts.size(), std::size(hostile));
    for (size_t i = 0; i < texts.size(); ++i)
    {
        // Each hostile text fits within maxBytes, so it must be refused for what it holds, not for
        // its size.
        EXPECT_LE(texts[i].text.size(), stateLimits.maxBytes) << texts[i].what;
        const auto read = readXml(texts[i].text.data(), texts[i].text.size(), stateLimits);
        // Both entry points must refuse: readXml yields no tree, and problemOf gives the expected
        // code.
        EXPECT_EQ(read.element, nullptr) << texts[i].what;
        EXPECT_EQ(problemOf(texts[i].text), hostile[i]) << texts[i].what;
    }
}

TEST(XmlReader, RefusalsSayWhyInWords)
{
    const auto refusal = [](const std::string& text, const ReadLimits& limits)
    { return readXml(text.data(), text.size(), limits).refusal; };
    // The root plus four nested a elements make five levels against a limit of 4.
    EXPECT_EQ(refusal("<R>" + nested(4) + "</R>", {100, 4}), "nesting deeper than 4");
    // The text is 14 bytes, one over the limit of 13.
    EXPECT_EQ(refusal("<R a=\"12345\"/>", {13, 4}), "larger than 13 bytes");
    EXPECT_EQ(refusal("<!DOCTYPE R><R/>", stateLimits), "a document type declaration");
    EXPECT_EQ(refusal("<R a=\"&e;\"/>", stateLimits), "an entity other than the five predefined ones");
    EXPECT_EQ(refusal("<R a=\"1\"", stateLimits), "an unclosed element, tag or comment");
    EXPECT_EQ(refusal("<R>\n<a></b></R>", stateLimits), "malformed XML: mismatched tag at line 2, column 6");
}

TEST(XmlReader, LimitsAreInclusive)
{
    // The root and 15 nested a elements make exactly 16 levels, the depth limit.
    const std::string deepest = "<R>" + nested(15) + "</R>";
    EXPECT_EQ(problemOf(deepest), Problem::none);
    EXPECT_EQ(problemOf(deepest, {deepest.size(), 16}), Problem::none);
    // A limit one byte below the text's own size is refused, so the byte limit counts the text
    // exactly.
    EXPECT_EQ(problemOf(deepest, {deepest.size() - 1, 16}), Problem::tooLarge);
    EXPECT_EQ(problemOf(deepest, {deepest.size(), 15}), Problem::tooDeep);

    std::string attributes;
    // Exactly maxAttributesPerElement attributes, a0="0" onward, one fewer than in the refused
    // case above.
    for (int i = 0; i < orbel::xml::maxAttributesPerElement; ++i)
        attributes += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    const auto many = readXml("<R" + attributes + "/>", stateLimits);
    ASSERT_NE(many.element, nullptr) << many.refusal;
    EXPECT_EQ(many.element->getNumAttributes(), orbel::xml::maxAttributesPerElement);
    // The last attribute keeps its name and value, so none was dropped or reordered at the limit.
    const auto last = orbel::xml::maxAttributesPerElement - 1;
    EXPECT_EQ(many.element->getAttributeName(last), "a" + juce::String(last));
    EXPECT_EQ(many.element->getAttributeValue(last), juce::String(last));
}

// The program writes UTF-8 only, and reads UTF-8 only: a tree read from another encoding may hold names and
// characters that, written again as UTF-8, would not read back. Another encoding is refused with its name.
TEST(XmlReader, ReadsUtf8Only)
{
    // Each holds ten bytes; the explicit length keeps the zero bytes, which would otherwise end
    // the string literal.
    const std::string wide16("\xff\xfe<\0R\0/\0>\0", 10), wide16BigEndian("\xfe\xff\0<\0R\0/\0>", 10);
    const struct
    {
        const char* what;
        std::string text;
        const char* refusal; // none: read
    } cases[] = {
        {"Latin-1 bytes", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><R a=\"\xe9\"/>",
         "not UTF-8: it declares ISO-8859-1"},
        {"Latin-1 in ASCII", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><R a=\"e\"/>",
         "not UTF-8: it declares ISO-8859-1"},
        {"declared UTF-16", "<?xml version='1.0' encoding='UTF-16'?><R/>", "not UTF-8: it declares UTF-16"},
        {"UTF-16 with its mark", wide16, "not UTF-8: a UTF-16 byte order mark"},
        {"big-endian UTF-16 with its mark", wide16BigEndian, "not UTF-8: a UTF-16 byte order mark"},
        {"declared UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><R a=\"\xc3\xa9\"/>", nullptr},
        {"declared utf-8", "<?xml version=\"1.0\" encoding=\"utf-8\"?><R a=\"\xc3\xa9\"/>", nullptr},
        {"no declaration", "<R a=\"\xc3\xa9\"/>", nullptr},
        {"no encoding declared", "<?xml version=\"1.0\"?><R a=\"\xc3\xa9\"/>", nullptr},
        {"UTF-8 with its mark", "\xef\xbb\xbf<R a=\"\xc3\xa9\"/>", nullptr},
    };
    for (const auto& c : cases)
    {
        const auto read = readXml(c.text.data(), c.text.size(), stateLimits);
        // Readable cases must give attribute a the same value with or without a declaration or
        // mark, and whether UTF-8 is named in upper or lower case.
        if (c.refusal == nullptr)
        {
            ASSERT_NE(read.element, nullptr) << c.what << ": " << read.refusal;
            EXPECT_EQ(read.element->getStringAttribute("a"), juce::String::fromUTF8("\xc3\xa9")) << c.what;
            continue;
        }
        EXPECT_EQ(read.element, nullptr) << c.what;
        EXPECT_EQ(read.refusal, c.refusal) << c.what;
        // Every refused encoding maps to Problem::encoding, whatever the refusal sentence names.
        EXPECT_EQ(problemOf(c.text), Problem::encoding) << c.what;
    }

    // A string is UTF-8 already; one that says otherwise is refused all the same.
    const auto fromString =
        readXml(juce::String::fromUTF8("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><R a=\"\xc3\xa9\"/>"),
                stateLimits);
    // The juce::String overload refuses by the declaration alone, even though the text it holds is
    // already UTF-8.
    EXPECT_EQ(fromString.element, nullptr);
    EXPECT_EQ(fromString.refusal, "not UTF-8: it declares ISO-8859-1");
}
