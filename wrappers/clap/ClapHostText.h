#pragma once

#include "wrappers/clap/ClapAbi.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace solkclap
{
// A zero-terminated text from the host, when it is well-formed UTF-8: no stray or missing continuation
// bytes, no overlong forms, no surrogates, nothing above U+10FFFF. Nothing otherwise.
std::optional<juce::String> textFromHost(const char* utf8);

// "NAME VERSION" from the host's record, for the log: a part that is not well-formed UTF-8 is left out, and a
// part is cut to a length no real name reaches.
juce::String hostDescription(const clapabi::Host& host);
} // namespace solkclap
