/*
 * Checks a length- and depth-capped JSON reader: parseBoundedJson takes raw bytes, a nesting limit
 * and a byte limit, and returns a void var whenever it refuses the text. The tests go from grammar
 * cases at a small depth limit, through nesting far past the limit and texts over the size cap, to
 * values that must match what juce::JSON::parse builds, kind for kind and bit for bit. The last
 * test checks that signed descriptions read through the bounded reader still verify. The helpers
 * repeated, parseBytes, isRefused and typed are shared by all of them.
 */
#include "services/BoundedJson.h"
#include "services/CanonicalJson.h"
#include "services/UpdateSignature.h"

#include "TestSigningKey.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace orbel
{

namespace
{
// Reserving first keeps the large inputs below, such as 65,000 or a million openers, from growing
// the string in many steps.
std::string repeated(const std::string& text, int times)
{
    std::string result;
    result.reserve(text.size() * (size_t)times);
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

// Defaults to the library's own caps, so a test lowers only the limit it is about.
juce::var parseBytes(const std::string& bytes, int maxDepth = maximumJsonDepth,
                     std::size_t maxBytes = maximumJsonBytes)
{
    return parseBoundedJson(bytes.data(), bytes.size(), maxDepth, maxBytes);
}

// A refusal is seen only as a void var, so this reads true for any text the reader turns down,
// whatever the reason.
bool isRefused(const std::string& bytes, int maxDepth = maximumJsonDepth)
{
    return parseBytes(bytes, maxDepth).isVoid();
}

// A value with the kind of every number spelled out (int, int64, the double's exact bits) and strings in
// their signed text, which is what a signature and the readers of a description see.
std::string typed(const juce::var& value)
{
    // Checked in this order so each number shows the kind the var really stores, e.g. 7 held as an
    // int prints "int 7", while 2147483648 held as int64 prints "int64 2147483648".
    if (value.isInt())
        return "int " + std::to_string((int)value);
    if (value.isInt64())
        return "int64 " + std::to_string((juce::int64)value);
    if (value.isDouble())
    {
        char bits[64];
        // %a prints the double's exact binary value in hexadecimal, so two doubles that round to
        // the same decimal text, e.g. 0.30000000000000004 against 0.3, still compare unequal.
        std::snprintf(bits, sizeof(bits), "double %a", (double)value);
        return bits;
    }
    if (const auto* elements = value.getArray())
    {
        std::string text = "[";
        for (const auto& element : *elements)
            text += typed(element) + ",";
        return text + "]";
    }
    if (auto* object = value.getDynamicObject())
    {
        std::string text = "{";
        // Members are listed in stored order, so a difference in member order or in which
        // duplicate was kept shows up.
        for (const auto& member : object->getProperties())
            text += member.name.toString().toStdString() + ":" + typed(member.value) + ",";
        return text + "}";
    }
    // Strings, booleans and null fall back to their canonical text, which is the form a signature
    // covers.
    return online::canonicalJsonValue(value).toStdString();
}
} // namespace

TEST(BoundedJson, AcceptsWhatTheGrammarAllowsAndRefusesTheRest)
{
    // A limit of 3 keeps the depth cases short: [{"a": [1]}] is three levels deep and accepted,
    // and one more bracket is refused.
    constexpr int limit = 3;
    struct Case
    {
        const char* what;
        std::string text;
        bool accepted;
    };
    // Among these cases, the escaped backslash ends its string, so the four brackets after it
    // count as nesting and pass the limit. Sibling arrays are each three deep and never add up.
    // The zero-byte case is built with an explicit length of 3 so the zero stays in the text, and
    // the reader, given that length, must refuse the trailing bytes rather than stop at the zero.
    const Case cases[] = {
        {"flat object", R"({"a": 1, "b": [1, 2], "c": "x"})", true},
        {"at the depth limit", R"([{"a": [1]}])", true},
        {"one level too deep", R"([{"a": [[1]]}])", false},
        {"arrays at the limit", repeated("[", limit) + repeated("]", limit), true},
        {"arrays past the limit", repeated("[", limit + 1) + repeated("]", limit + 1), false},
        {"siblings do not add up", "[[[1]], [[2]], [[3]]]", true},
        {"brackets inside a string", R"({"a": "[[[[[{{{{{"})", true},
        {"closers inside a string", R"({"a": "]]]]}}}}"})", true},
        {"escaped quote keeps the string open", R"({"a": "\"[[[[[[\""})", true},
        {"escaped backslash closes the string", R"(["\\", [[[[]]]]])", false},
        {"unicode escapes", R"(["\u005b\u005b", "\ud83d\ude00", "caf\u00e9"])", true},
        {"a plain value", "42", true},
        {"a plain string", R"("text")", true},
        {"all four kinds of white space", " \t\r\n[ 1 ,\n2 ]\r\n ", true},
        {"a byte order mark is skipped", "\xef\xbb\xbf{}", true},
        {"raw UTF-8 in a string", "[\"caf\xc3\xa9 \xf0\x9f\x98\x80\"]", true},
        {"a repeated member name", R"({"a": 1, "a": 2})", true},
        {"numbers", "[0, -0, 1.5, -2.5e-3, 1E+2, 9223372036854775807, -9223372036854775808]", true},
        {"empty text", "", false},
        {"only white space", "  ", false},
        {"truncated inside a string", R"({"a": "abc)", false},
        {"truncated after a backslash", R"({"a": "abc\)", false},
        {"truncated inside an array", R"({"a": [1, 2)", false},
        {"truncated after a name", R"({"a")", false},
        {"closer without opener", "]", false},
        {"closer first, opener later", "][", false},
        {"mismatched closer", "[1}", false},
        {"single quotes", "['[[[[[', '}}}}']", false},
        {"a name without quotes", "{a: 1}", false},
        {"an empty name", R"({"": 1})", false},
        {"a block comment", R"({"a": 1 /* note */})", false},
        {"a line comment", "// note\n{}", false},
        {"a trailing comma in an array", "[1, 2,]", false},
        {"a trailing comma in an object", R"({"a": 1,})", false},
        {"text after the value", "{} x", false},
        {"a second value", "{}{}", false},
        {"a leading zero", "[01]", false},
        {"a lone minus", "[-]", false},
        {"a minus then a quote", R"([-"])", false},
        {"a minus then a space", "[- 5]", false},
        {"a plus sign", "[+1]", false},
        {"a point without digits after it", "[1.]", false},
        {"a point without digits before it", "[.5]", false},
        {"an exponent without digits", "[1e]", false},
        {"hexadecimal", "[0x10]", false},
        {"NaN", "[NaN]", false},
        {"Infinity", "[Infinity]", false},
        {"an integer past 64 bits", "[9223372036854775808]", false},
        {"a negative integer past 64 bits", "[-9223372036854775809]", false},
        {"a number too large for a double", "[1e400]", false},
        {"just past the largest double", "[1e309]", false},
        {"just past the most negative double", "[-1e309]", false},
        {"zero with an exponent past the double range", "[0e400]", false},
        {"negative zero with an exponent past the double range", "[-0e400]", false},
        {"zero with a long exponent", "[0.0e1000000]", false},
        {"a number the framework reads as infinite", "[0.00001e310]", false},
        {"the largest double", "[1.7976931348623157e308, -1.7976931348623157e308]", true},
        {"a number too small for a double, with a long exponent", "[-1.5e-00001000000000]", true},
        {"a short literal", "[tru]", false},
        {"a literal in capitals", "[True]", false},
        {"vertical tab as white space", "[1,\x0b 2]", false},
        {"no-break space as white space", "[1,\xc2\xa0 2]", false},
        {"a raw tab in a string", "[\"a\tb\"]", false},
        {"a raw line feed in a string", "[\"a\nb\"]", false},
        {"an unknown escape", R"(["\a"])", false},
        {"an escaped single quote", R"(["\'"])", false},
        {"a hexadecimal escape", R"(["\x41"])", false},
        {"a short unicode escape", R"(["\u12"])", false},
        {"a zero character", R"(["a\u0000b"])", false},
        {"a zero character in a name", R"({"a\u0000": 1})", false},
        {"a lone high surrogate", R"(["\ud83d"])", false},
        {"a lone low surrogate", R"(["\ude00x"])", false},
        {"a high surrogate before a plain character", R"(["\ud83dx"])", false},
        {"a broken two-byte sequence", "[\"\xc3\x28\"]", false},
        {"a byte that never starts a character", "[\"\xff\"]", false},
        {"a continuation byte alone", "[\"\x80\"]", false},
        {"an overlong slash", "[\"\xc0\xaf\"]", false},
        {"an encoded surrogate", "[\"\xed\xa0\x80\"]", false},
        {"past U+10FFFF", "[\"\xf4\x90\x80\x80\"]", false},
        {"a sequence cut by the end", "[\"\xe2\x82", false},
        {"a non-ASCII byte outside a string", "[1\xc3\xa9]", false},
        {"a zero byte after the value", std::string("{}\0{", 3), false},
    };

    // Each case passes only when acceptance matches exactly, so a text accepted by mistake fails
    // just as a text refused by mistake does.
    for (const auto& c : cases)
        EXPECT_EQ(!isRefused(c.text, limit), c.accepted) << c.what;
}

TEST(BoundedJson, NestingPastTheLimitIsRefusedWithoutRecursion)
{
    // maximumJsonDepth arrays around one number, the deepest text that must still be accepted.
    const auto atLimit = repeated("[", maximumJsonDepth) + "7" + repeated("]", maximumJsonDepth);
    auto value = parseBytes(atLimit);
    for (int level = 0; level < maximumJsonDepth; ++level)
    {
        ASSERT_TRUE(value.isArray()) << level;
        // The element is copied before value is replaced, because value[0] refers into the array
        // that the assignment would destroy.
        const auto inner = value[0];
        value = inner;
    }
    EXPECT_EQ((int)value, 7);

    const auto objectsAtLimit =
        repeated(R"({"a":)", maximumJsonDepth) + "1" + repeated("}", maximumJsonDepth);
    EXPECT_TRUE(parseBytes(objectsAtLimit).isObject());

    struct Case
    {
        const char* what;
        std::string text;
    };
    // Each text is far deeper than the limit, and several are never closed, so the reader must
    // refuse them by counting levels as it goes. A parser that recursed once per level would run
    // out of stack at these depths.
    const Case cases[] = {
        {"one array too many", repeated("[", maximumJsonDepth + 1) + repeated("]", maximumJsonDepth + 1)},
        {"one object too many",
         repeated(R"({"a":)", maximumJsonDepth + 1) + "1" + repeated("}", maximumJsonDepth + 1)},
        {"a minus before a quote hides brackets from a string scan",
         R"([-",)" + repeated("[", 65000) + R"(-"])"},
        {"65,535 plain openers", repeated("[", 65535)},
        {"13,000 nested objects", repeated(R"({"a":)", 13000)},
        {"arrays and objects in turn", repeated(R"([{"a":)", 10000)},
        {"a deep member after good ones", R"({"product":"SOLK","notes":)" + repeated("[", 65000)},
    };
    for (const auto& c : cases)
    {
        // Every text stays within the byte cap, so a refusal here can only come from depth.
        ASSERT_LE(c.text.size(), maximumJsonBytes) << c.what;
        EXPECT_TRUE(isRefused(c.text)) << c.what;
    }

    // With the size cap lifted, a million levels are refused just the same.
    EXPECT_TRUE(parseBytes(repeated("[", 1000000), maximumJsonDepth, 2000000).isVoid());
}

TEST(BoundedJson, TextsOverTheSizeCapAreRefused)
{
    // Builds a JSON string literal of exactly the given number of bytes, quotes included, e.g.
    // stringOf(100) is 98 letters between two quotes.
    const auto stringOf = [](size_t bytes) { return "\"" + std::string(bytes - 2, 'a') + "\""; };

    // The cap is inclusive: 100 bytes under a cap of 100 is read, and 101 bytes is refused.
    EXPECT_TRUE(parseBytes(stringOf(100), maximumJsonDepth, 100).isString());
    EXPECT_TRUE(parseBytes(stringOf(101), maximumJsonDepth, 100).isVoid());
    EXPECT_TRUE(parseBytes(stringOf(maximumJsonBytes)).isString());
    EXPECT_TRUE(parseBytes(stringOf(maximumJsonBytes + 1)).isVoid());
    // The juce::String overload applies the same default cap as the byte overload.
    EXPECT_TRUE(parseBoundedJson(juce::String(stringOf(maximumJsonBytes + 1))).isVoid());
}

TEST(BoundedJson, BuildsTheValueTheFrameworkBuilds)
{
    // The texts sit on the edges where readers part ways: the int and int64 boundaries, doubles
    // that need every bit, escapes and surrogate pairs, raw UTF-8, and repeated member names.
    const char* const texts[] = {
        R"({"product": "SOLK", "latest": "1.2.0", "critical": false, "n": null, "t": true})",
        R"({"b": 1, "a": 2, "c": {"z": 1, "y": [3, 2, 1]}, "e": [], "o": {}})",
        R"({"a": 1, "b": 2, "a": [3]})",
        R"([0, -0, 7, -7, 2147483647, 2147483648, -2147483647, -2147483648, -2147483649])",
        R"([9223372036854775807, -9223372036854775808, 12345678901])",
        R"([1.5, -1.5, 0.0, -0.0, 2.0, 0.1, 0.30000000000000004, 1e-7, 1E+3, 2.5e-5, -3.75E2])",
        R"([5e-324, 1.7976931348623157e308, 2.2250738585072014e-308, 1e-400, 123456789012345678901234.5])",
        R"([0.12345678901234567890123456789, 1.00000000000000000000000000001, 3.14159265358979323846])",
        R"(["a\"b\\c\/d", "\b\f\n\r\t", "\u0001\u001f\u007f", "caf\u00e9 \u00b7 \u20ac"])",
        R"(["\ud83d\ude00", "\uD83D\uDE00x", "\u00E9"])",
        "[\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\"]",
        R"({"caf\u00e9": 1, "with space": 2, "\u00e9\u00e9": {"sig": "kept"}})",
    };

    for (const auto* text : texts)
    {
        const auto ours = parseBytes(text);
        const auto framework = juce::JSON::parse(juce::String::fromUTF8(text));
        ASSERT_FALSE(ours.isVoid()) << text;
        // typed compares number kinds and exact bits, and the canonical text compares what a
        // signature would cover. A value can agree on one and differ on the other, so both are
        // checked.
        EXPECT_EQ(typed(ours), typed(framework)) << text;
        EXPECT_EQ(online::canonicalJsonValue(ours), online::canonicalJsonValue(framework)) << text;
    }
}

TEST(BoundedJson, SignedDescriptionsStillVerify)
{
    // The signature is made from the framework's parse of the body without a sig member, so
    // verifying through the bounded reader must rebuild that same value.
    const auto& key = TestSigningKey::shared();
    const char* const bodies[] = {
        R"("product":"SOLK","latest":"1.2.0","released":"2026-12-01","critical":true,)"
        R"("download":{"win":"https://x.invalid/a.exe","linux":"https://x.invalid/a.tar.gz"},"notes":["a","b"])",
        R"("product":"SOLK","notes":["Caf\u00e9 \u00b7 \u20ac \ud83d\ude00","tab\there","quote \" and \\ and \/"])",
        "\"product\":\"SOLK\",\"notes\":[\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\"]",
        R"("product":"SOLK","size":9223372036854775807,"small":-2147483648,"ratio":0.1,"tiny":1e-7)",
        R"("product":"SOLK","precise":0.12345678901234567890123,"big":1.5e300,"zero":-0.0)",
        R"("product":"SOLK","latest":"1.0.0","latest":"1.3.0","future":{"x":[1,[2,{"y":null}]]})",
        "\n  \"product\" : \"SOLK\" ,\r\n\t\"latest\" : \"1.2.0\"\n",
    };

    for (const auto* body : bodies)
    {
        const juce::String unsignedText = "{" + juce::String::fromUTF8(body) + "}";
        const auto sig = key.signatureFor(juce::JSON::parse(unsignedText));

        // The sig member is placed both first and last, so verification must not depend on where
        // it stands among the members.
        for (const auto& text : {R"({"sig":")" + sig + "\"," + juce::String::fromUTF8(body) + "}",
                                 "{" + juce::String::fromUTF8(body) + R"(,"sig":")" + sig + "\"}"})
        {
            // A successful check yields an object. A failed one would make the assertion stop this
            // body before the comparison.
            const auto document = online::verifySignedJson(text, key.publicKey);
            ASSERT_TRUE(document.isObject()) << text;
            // The verified document still holds the sig member and every other member, kind for
            // kind as the framework parses the whole signed text.
            EXPECT_EQ(typed(document), typed(juce::JSON::parse(text))) << text;
        }
    }
}

} // namespace orbel
