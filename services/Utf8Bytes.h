#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>
#include <string_view>

namespace orbel
{

// The bytes a string holds, up to its terminating zero. The framework keeps bytes that are not UTF-8 as they
// came (a file name read from disk, text it was given with its length), and its character pointers step
// over such bytes without looking at what they skip, past the end of the text too; outside text is read
// through these bytes instead.
std::string_view utf8BytesOf(const juce::String& text);

// A string holding exactly these bytes, whether they are UTF-8 or not: the framework's constructors that
// take a pointer alone decode and re-encode, and write past their buffer for bytes that are not UTF-8.
juce::String stringOfBytes(std::string_view bytes);

// The first character of some bytes, by the strict rules of UTF-8 (no overlong form, no surrogate, nothing
// past U+10FFFF), and the number of bytes it takes. A byte that does not start such a character within
// the bytes given gives no character and a length of 1.
struct Utf8Character
{
    std::optional<juce::juce_wchar> character;
    std::size_t length;
};
Utf8Character firstUtf8Character(std::string_view bytes); // bytes is not empty

bool isWellFormedUtf8(std::string_view bytes);

// The text of some bytes with each byte that is not part of a well-formed character shown as U+FFFD, for
// naming something whose name is not UTF-8.
juce::String withReplacementCharacters(std::string_view bytes);

} // namespace orbel
