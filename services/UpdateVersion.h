#pragma once

#include <juce_core/juce_core.h>

namespace orbel::online
{

// Compares dot-separated versions part by part as integers (a missing part is 0, a part without leading
// digits is 0): -1 when a is older than b, 0 when equal, 1 when newer.
int compareVersions(const juce::String& a, const juce::String& b);

} // namespace orbel::online
