#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orbel
{
// The kit's base look: the framework's V4 look with the palette's colour scheme.
class OrbelLookAndFeel : public juce::LookAndFeel_V4
{
  public:
    OrbelLookAndFeel();
};
} // namespace orbel
