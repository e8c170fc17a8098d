#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>
#include <string_view>

namespace orbel
{

// The bytes a string holds, up to its terminating zero: always well-formed UTF-8.
std::string_view utf8BytesOf(const juce::String& text);

// The text of some bytes, up to the first zero. As the framework makes every string, each part of the bytes
// that is not well-formed UTF-8 (a byte that starts no character, or the longest start of a character that
// breaks off) becomes U+FFFD; an edge that must refuse such bytes checks them with isWellFormedUtf8 first.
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

} // namespace orbel
