#include "services/BoundedJson.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace orbel
{

namespace
{
using Json = nlohmann::json;

// The framework's parser keeps an integer as int while its magnitude fits in 31 bits.
juce::var integerVar(std::int64_t value)
{
    const auto magnitude =
        value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    return (magnitude >> 31) != 0 ? juce::var(static_cast<juce::int64>(value)) : juce::var((int)value);
}

// A number token without a fraction or an exponent.
bool isIntegerToken(const std::string& token)
{
    return token.find_first_not_of("-0123456789") == std::string::npos;
}

// The lexer writes the locale's decimal point into its token; the framework's reader wants '.'.
std::string withPlainDecimalPoint(std::string token)
{
    for (auto& c : token)
        if (std::string("0123456789+-eE").find(c) == std::string::npos)
            c = '.';
    return token;
}

// Exponents of six digits or more give zero or a number too large for a double (the lexer refuses those
// unless the digits are all zero), and they overflow the framework's exponent arithmetic.
bool hasHugeExponent(const std::string& token)
{
    const auto e = token.find_first_of("eE");
    if (e == std::string::npos)
        return false;
    const auto digits = token.find_first_not_of("+-0", e + 1);
    return digits != std::string::npos && token.size() - digits >= 6;
}

bool hasNegativeExponent(const std::string& token)
{
    const auto e = token.find_first_of("eE");
    return e != std::string::npos && e + 1 < token.size() && token[e + 1] == '-';
}

// The double the framework's parser reads from the token (it reads the digits after the sign, then
// negates), so that the number's text in a signed description stays the same. The framework reads any
// number written with a power of ten past the double range as infinite, zero digits too ("0e400").
double doubleLikeTheFramework(const std::string& token, double lexerValue)
{
    if (hasHugeExponent(token))
        return hasNegativeExponent(token) ? lexerValue : std::numeric_limits<double>::infinity();

    const bool negative = !token.empty() && token[0] == '-';
    const auto digits = withPlainDecimalPoint(token.substr(negative ? 1 : 0));
    auto text = juce::CharPointer_UTF8(digits.c_str());
    const auto value = juce::CharacterFunctions::readDoubleValue(text);
    return negative ? -value : value;
}

// Builds the var from the parser's events, one stack entry per open array or object.
class VarBuilder
{
  public:
    explicit VarBuilder(int maxDepth) : depthLimit(maxDepth) {}

    bool null() { return add(juce::var()); }
    bool boolean(bool value) { return add(value); }
    bool number_integer(Json::number_integer_t value) { return add(integerVar(value)); }

    bool number_unsigned(Json::number_unsigned_t value)
    {
        if (value > static_cast<Json::number_unsigned_t>(std::numeric_limits<std::int64_t>::max()))
            return false;
        return add(integerVar(static_cast<std::int64_t>(value)));
    }

    bool number_float(Json::number_float_t value, const Json::string_t& token)
    {
        // The lexer gives an integer outside the 64-bit range as a double.
        if (isIntegerToken(token))
            return false;
        // Refused when not finite: its signed text is null, so a signature cannot tell it from null.
        const auto read = doubleLikeTheFramework(token, value);
        return std::isfinite(read) && add(read);
    }

    bool string(Json::string_t& value)
    {
        juce::String text;
        return textOf(value, text) && add(text);
    }

    bool binary(Json::binary_t&) { return false; }

    bool start_object(std::size_t) { return open(juce::var(new juce::DynamicObject())); }
    bool start_array(std::size_t) { return open(juce::var(juce::Array<juce::var>())); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(Json::string_t& name)
    {
        juce::String text;
        if (!textOf(name, text) || text.isEmpty())
            return false;
        levels.back().memberName = juce::Identifier(text);
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    // The value read, once every array and object has been closed.
    juce::var take() const { return complete && levels.empty() ? root : juce::var(); }

  private:
    struct Level
    {
        juce::var container;
        juce::Identifier memberName;
    };

    // A var's string ends at its first zero character, so a string holding one cannot be kept as it is.
    static bool textOf(const std::string& utf8, juce::String& text)
    {
        if (utf8.find('\0') != std::string::npos)
            return false;
        text = juce::String::fromUTF8(utf8.data(), (int)utf8.size());
        return true;
    }

    bool open(juce::var container)
    {
        if ((int)levels.size() >= depthLimit)
            return false;
        levels.push_back({std::move(container), {}});
        return true;
    }

    bool close()
    {
        auto finished = std::move(levels.back().container);
        levels.pop_back();
        return add(std::move(finished));
    }

    bool add(juce::var value)
    {
        if (levels.empty())
        {
            root = std::move(value);
            complete = true;
            return true;
        }

        auto& top = levels.back();
        if (auto* elements = top.container.getArray())
            elements->add(std::move(value));
        else
            top.container.getDynamicObject()->setProperty(top.memberName, std::move(value));
        return true;
    }

    const int depthLimit;
    std::vector<Level> levels;
    juce::var root;
    bool complete = false;
};
} // namespace

juce::var parseBoundedJson(const char* utf8, std::size_t size, int maxDepth, std::size_t maxBytes)
{
    // The lexer takes a zero byte for the end of the text.
    if (utf8 == nullptr || size > maxBytes || std::memchr(utf8, 0, size) != nullptr)
        return {};

    VarBuilder builder(maxDepth);
    if (!Json::sax_parse(utf8, utf8 + size, &builder))
        return {};
    return builder.take();
}

juce::var parseBoundedJson(const juce::String& text, int maxDepth, std::size_t maxBytes)
{
    return parseBoundedJson(text.toRawUTF8(), text.getNumBytesAsUTF8(), maxDepth, maxBytes);
}

} // namespace orbel
