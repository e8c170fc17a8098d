/*
 * Tests isBoundedJsonText, a scan that counts how deeply arrays and objects nest against a limit
 * while passing over the brackets inside strings, and parseBoundedJson, which gives a void value
 * for text that fails that check or does not parse. Each opening bracket of either kind adds one
 * level, siblings do not add up, escapes keep or end a string, and truncated or unbalanced text is
 * refused.
 */
#include "services/JsonTextCheck.h"

#include <gtest/gtest.h>

namespace orbel
{

namespace
{
juce::String repeated(const char* text, int times)
{
    return juce::String::repeatedString(text, times);
}
} // namespace

TEST(JsonTextCheck, NestingAndStringsDecide)
{
    constexpr int limit = 3;
    struct Case
    {
        const char* what;
        juce::String text;
        bool accepted;
    };
    // At limit 3, the "[{[" of the second case is exactly 3 deep; the escaped backslash ends its
    // string, so the following "[[[[" stands outside it and makes 5 levels.
    const Case cases[] = {
        {"flat object", R"({"a": 1, "b": [1, 2], "c": "x"})", true},
        {"at the limit", R"([{"a": [1]}])", true},
        {"one level too deep", R"([{"a": [[1]]}])", false},
        {"arrays at the limit", repeated("[", limit) + repeated("]", limit), true},
        {"arrays past the limit", repeated("[", limit + 1) + repeated("]", limit + 1), false},
        {"siblings do not add up", "[[[1]], [[2]], [[3]]]", true},
        {"brackets inside a string", R"({"a": "[[[[[{{{{{"})", true},
        {"closers inside a string", R"({"a": "]]]]}}}}"})", true},
        {"brackets in single quotes", "['[[[[[', '}}}}']", true},
        {"escaped quote keeps the string open", R"({"a": "\"[[[[[[\""})", true},
        {"escaped backslash closes the string", R"(["\\", [[[[]]]]])", false},
        {"unicode escape", R"(["\u005b\u005b\u005b\u005b"])", true},
        {"truncated inside a string", R"({"a": "abc)", false},
        {"truncated after a backslash", R"({"a": "abc\)", false},
        {"truncated inside an array", R"({"a": [1, 2)", false},
        {"closer without opener", "]", false},
        {"closer first, opener later", "][", false},
        {"empty text", "", true},
        {"plain value", "42", true},
    };

    for (const auto& c : cases)
        EXPECT_EQ(isBoundedJsonText(c.text, limit), c.accepted) << c.what << ": " << c.text;
}

TEST(JsonTextCheck, DeepNestingIsRefusedBeforeTheParserRecurses)
{
    for (const auto* opener : {"[", "{\"a\":", "[{\"a\":"})
    {
        // 50000 openers with no closers: the scan refuses on depth alone, and the parse gives void
        // without the framework's parser having to go that deep.
        const auto text = repeated(opener, 50000);
        EXPECT_FALSE(isBoundedJsonText(text, maximumJsonDepth)) << opener;
        EXPECT_TRUE(parseBoundedJson(text).isVoid()) << opener;
    }
}

TEST(JsonTextCheck, AcceptedTextParsesAsTheFrameworkReadsIt)
{
    const auto text = repeated("[", maximumJsonDepth) + "7" + repeated("]", maximumJsonDepth);
    auto value = parseBoundedJson(text);
    for (int level = 0; level < maximumJsonDepth; ++level)
    {
        ASSERT_TRUE(value.isArray()) << level;
        // Copied first because the element belongs to value, which the assignment then replaces.
        const auto inner = value[0];
        value = inner;
    }
    EXPECT_EQ((int)value, 7);

    // One level past the maximum is void even though the text is balanced and would parse.
    EXPECT_TRUE(
        parseBoundedJson(repeated("[", maximumJsonDepth + 1) + repeated("]", maximumJsonDepth + 1)).isVoid());
    EXPECT_TRUE(parseBoundedJson("{\"a\": }").isVoid()) << "a syntax error stays a void value";
}

} // namespace orbel
