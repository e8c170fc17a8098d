#pragma once

#include <juce_core/juce_core.h>

namespace marqen
{

// One A/B comparison slot: the stored parameter values (plain, presets' excluded IDs left out) and the
// identity name and source captured with them.
struct AbSlot
{
    bool valid = false;
    juce::NamedValueSet values;
    juce::String presetName;
    int presetSource = 0;
};

} // namespace marqen
