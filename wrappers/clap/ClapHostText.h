#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace solkclap
{
// A zero-terminated text from the host, when it is well-formed UTF-8: no stray or missing continuation
// bytes, no overlong forms, no surrogates, nothing above U+10FFFF. Nothing otherwise.
std::optional<juce::String> textFromHost(const char* utf8);
} // namespace solkclap
