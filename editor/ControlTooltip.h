#pragma once

#include <juce_core/juce_core.h>

// The one-line help of a panel control or menu-only parameter, "LABEL · description"; empty for an unknown
// key. Keys are parameter IDs plus the panel's "meterview" and "clip".
juce::String controlTooltip(const juce::String& key);
