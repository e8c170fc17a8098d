#pragma once

#include <juce_core/juce_core.h>

namespace marqen
{

// The preset identity that the editor shows: name, source (0 factory, 1 user, 2 file) and A/B slot (0 A, 1
// B).
struct PresetInfo
{
    juce::String name{"Init"};
    int source = 0;
    int slot = 0;

    bool operator==(const PresetInfo& other) const
    {
        return name == other.name && source == other.source && slot == other.slot;
    }
    bool operator!=(const PresetInfo& other) const { return !(*this == other); }
};

} // namespace marqen
