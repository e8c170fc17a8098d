/*
 * Writes a var as one line of JSON text, with a fixed layout, by recursion. writeValue picks the
 * writer by the value's type, and writeArray and writeObject call it again for each element or
 * member. numberText formats doubles and writeString escapes strings. canonicalJson leaves out
 * "sig" only among the top object's members.
 */
#include "services/CanonicalJson.h"

#include <cmath>

namespace orbel::online
{

namespace
{
// Declared first because writeArray and writeObject call it while it calls them.
void writeValue(juce::MemoryOutputStream& out, const juce::var& value);

void writeEscapedCharacter(juce::MemoryOutputStream& out, juce::juce_wchar c)
{
    switch (c)
    {
    case '"':
        out << "\\\"";
        return;
    case '\\':
        out << "\\\\";
        return;
    case '\b':
        out << "\\b";
        return;
    case '\f':
        out << "\\f";
        return;
    case '\n':
        out << "\\n";
        return;
    case '\r':
        out << "\\r";
        return;
    case '\t':
        out << "\\t";
        return;
    default:
        break;
    }

    if (c < 32)
        out << "\\u" << juce::String::toHexString((int)c).paddedLeft('0', 4);
    else
        out << juce::String::charToString(c);
}

bool isHighSurrogate(juce::juce_wchar c)
{
    return c >= 0xd800 && c <= 0xdbff;
}

bool isLowSurrogate(juce::juce_wchar c)
{
    return c >= 0xdc00 && c <= 0xdfff;
}

// The framework's parser keeps an escaped surrogate pair ("\ud83d\ude00") as two characters; they are one
// character of the signed text. A lone surrogate cannot be written as UTF-8 and stays escaped.
void writeString(juce::MemoryOutputStream& out, const juce::String& text)
{
    out << '"';
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        auto c = p.getAndAdvance();

        if (isHighSurrogate(c) && isLowSurrogate(*p))
            c = 0x10000 + ((c - 0xd800) << 10) + (p.getAndAdvance() - 0xdc00);

        if (isHighSurrogate(c) || isLowSurrogate(c))
            out << "\\u" << juce::String::toHexString((int)c);
        else
            writeEscapedCharacter(out, c);
    }
    out << '"';
}

// The framework's own double text, except that no more than 15 decimal places are written (only values
// between 1e-5 and 1 would use more).
juce::String numberText(double number)
{
    const auto magnitude = std::abs(number);

    // Outside that open range the framework's own text is used. Inside it, 0.25 is written
    // "0.250000000000000" and trailing zeros are dropped down to "0.25", never past a ".0".
    if (magnitude <= 1.0e-5 || magnitude >= 1.0)
        return juce::var(number).toString();

    auto text = juce::String(number, 15);
    while (text.endsWithChar('0') && !text.endsWith(".0"))
        text = text.dropLastCharacters(1);
    return text;
}

void writeArray(juce::MemoryOutputStream& out, const juce::Array<juce::var>& elements)
{
    out << '[';
    for (int i = 0; i < elements.size(); ++i)
    {
        if (i > 0)
            out << ", ";
        writeValue(out, elements.getReference(i));
    }
    out << ']';
}

void writeObject(juce::MemoryOutputStream& out, const juce::NamedValueSet& members, bool dropSignature)
{
    out << '{';
    bool first = true;
    for (const auto& member : members)
    {
        // Only the top-level call passes true, so nested objects keep their "sig". The first flag,
        // rather than the index, decides the separator, so a skipped first member leaves no
        // leading ", ".
        if (dropSignature && member.name.toString() == "sig")
            continue;
        if (!first)
            out << ", ";
        first = false;
        writeString(out, member.name.toString());
        out << ": ";
        writeValue(out, member.value);
    }
    out << '}';
}

void writeValue(juce::MemoryOutputStream& out, const juce::var& value)
{
    if (value.isString())
        writeString(out, value.toString());
    else if (value.isBool())
        out << (static_cast<bool>(value) ? "true" : "false");
    else if (value.isInt() || value.isInt64())
        out << juce::String(static_cast<juce::int64>(value));
    else if (value.isDouble())
        out << (std::isfinite(static_cast<double>(value)) ? numberText(value) : juce::String("null"));
    else if (const auto* elements = value.getArray())
        writeArray(out, *elements);
    else if (auto* object = value.getDynamicObject())
        writeObject(out, object->getProperties(), false);
    else
        out << "null";
}
} // namespace

juce::String canonicalJsonValue(const juce::var& value)
{
    juce::MemoryOutputStream out;
    writeValue(out, value);
    return out.toUTF8();
}

juce::String canonicalJson(const juce::var& document)
{
    auto* object = document.getDynamicObject();
    // A value that is not an object gives an empty string and not "null".
    if (object == nullptr)
        return {};

    juce::MemoryOutputStream out;
    writeObject(out, object->getProperties(), true);
    return out.toUTF8();
}

} // namespace orbel::online
