/*
 * Checks, byte for byte, the text that canonicalJson writes for parsed JSON, which the tests call
 * the signed text. Keys keep their input order, separators are ": " and ", ", and a top-level sig
 * is left out. Only objects give any text at all. canonicalOf parses UTF-8 JSON; bytesOf turns the
 * result back into UTF-8 bytes for comparison.
 */
#include "services/CanonicalJson.h"

#include <gtest/gtest.h>

namespace orbel::online
{

namespace
{
juce::String canonicalOf(const char* json)
{
    return canonicalJson(juce::JSON::parse(juce::String::fromUTF8(json)));
}

std::string bytesOf(const juce::String& text)
{
    return text.toStdString();
}
} // namespace

TEST(CanonicalJson, WritesTheSignedTextByteForByte)
{
    struct Case
    {
        const char* json;
        const char* canonical;
    };
    const Case cases[] = {
        {R"({"product":"SOLK","latest":"1.2.0","critical":false})",
         R"({"product": "SOLK", "latest": "1.2.0", "critical": false})"},
        {R"({"sig":"ab12","a":1})", R"({"a": 1})"},
        {R"({"a":1,"sig":"ab12"})", R"({"a": 1})"},
        {R"({})", R"({})"},
        {R"({"n":[],"o":{},"z":null,"t":true})", R"({"n": [], "o": {}, "z": null, "t": true})"},
        {R"({"d":{"win":"https://x/y","sig":"kept"},"notes":["a","b"]})",
         R"({"d": {"win": "https://x/y", "sig": "kept"}, "notes": ["a", "b"]})"},
        {R"({"big":12345678901,"neg":-7})", R"({"big": 12345678901, "neg": -7})"},
        {R"({"x":1.5,"y":0.25,"z":2.0})", R"({"x": 1.5, "y": 0.25, "z": 2.0})"},
        {R"({"s":"a\"b\\c/d"})", R"({"s": "a\"b\\c/d"})"},
        {R"({"s":"\b\f\n\r\t"})", R"({"s": "\b\f\n\r\t"})"},
        {R"({"s":"\u0001\u0007\u001f\u007f"})", "{\"s\": \"\\u0001\\u0007\\u001f\x7f\"}"},
        {R"({"s":"caf\u00e9 \u00b7 \ud83d\ude00"})", "{\"s\": \"caf\xc3\xa9 \xc2\xb7 \xf0\x9f\x98\x80\"}"},
        {"{\"s\":\"caf\xc3\xa9 \xf0\x9f\x98\x80\"}", "{\"s\": \"caf\xc3\xa9 \xf0\x9f\x98\x80\"}"},
        // A lone surrogate is no character: it reads as U+FFFD, so a text signed with it does not verify.
        {R"({"s":"a\ud83db"})", "{\"s\": \"a\xef\xbf\xbd"
                                "b\"}"},
    };

    for (const auto& c : cases)
        EXPECT_EQ(bytesOf(canonicalOf(c.json)), c.canonical) << c.json;
}

TEST(CanonicalJson, OnlyObjectsHaveASignedText)
{
    // Null, an array and a string each give empty text.
    EXPECT_TRUE(canonicalJson(juce::var()).isEmpty());
    EXPECT_TRUE(canonicalJson(juce::JSON::parse("[1,2]")).isEmpty());
    EXPECT_TRUE(canonicalJson(juce::var("text")).isEmpty());
}

TEST(CanonicalJson, NumbersThatAreNotFiniteAreNull)
{
    // Built by hand because JSON text cannot hold infinity or NaN. The reference-counted var takes
    // over the object.
    auto* object = new juce::DynamicObject();
    object->setProperty("inf", std::numeric_limits<double>::infinity());
    object->setProperty("nan", std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(bytesOf(canonicalJson(juce::var(object))), R"({"inf": null, "nan": null})");
}

} // namespace orbel::online
