#include "services/XmlReader.h"
#include "services/XmlSingleLine.h"

#include <gtest/gtest.h>

namespace
{
std::unique_ptr<juce::XmlElement> read(const char* text)
{
    return orbel::xml::readXml(juce::String::fromUTF8(text), {1 << 20, 16}).element;
}
} // namespace

// Where the framework's single-line format writes an element, the same bytes: a value that the settings
// file held as an element reads as the same text as before.
TEST(XmlSingleLine, WritesWhatTheFrameworksSingleLineFormatWrites)
{
    const char* documents[] = {
        "<a/>",
        "<a b=\"1\" c=\"x &amp; y &lt;&gt; &quot;q&quot; 'a'\"/>",
        "<a b=\"line&#10;break&#13;return&#9;tab\"/>",
        "<note kind=\"x\"><line>a &amp; b</line><empty/></note>",
        "<a>caf\xc3\xa9 \xe2\x98\x85 \xf0\x9f\x8e\xb8</a>",
        "<a>one\ntwo\r\nthree</a>",
        "<a>t<b/>u<c d=\"1\"/></a>",
        "<a><b><c><d>deep</d></c></b><e/></a>",
        "<a><![CDATA[x < y]]><![CDATA[]]>after</a>",
        "<a>{}[]|~$#@!%*+=?;:,.-_()/\\'</a>",
    };
    for (const auto* text : documents)
    {
        const auto element = read(text);
        ASSERT_NE(element, nullptr) << text;
        EXPECT_EQ(orbel::xml::singleLineText(*element),
                  element->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()))
            << text;
    }
}

// Where the framework's writer would follow a null line break (an element after text that holds elements
// itself, or carries attributes past the line length), one line without breaks.
TEST(XmlSingleLine, WritesElementsAfterTextOnOneLine)
{
    const std::pair<const char*, const char*> cases[] = {
        {"<a>t<b><c/></b></a>", "<a>t<b><c/></b></a>"},
        {"<a>t<b>\n  <c/>\n</b>\n</a>", "<a>t<b><c/></b></a>"},
        {"<a>t<b x=\"a long value that passes the line length of sixty characters by far\" y=\"1\"/></a>",
         "<a>t<b x=\"a long value that passes the line length of sixty characters by far\" y=\"1\"/></a>"},
    };
    for (const auto& [text, expected] : cases)
    {
        const auto element = read(text);
        ASSERT_NE(element, nullptr) << text;
        EXPECT_EQ(orbel::xml::singleLineText(*element), expected) << text;
    }
}
