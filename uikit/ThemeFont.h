#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orbel
{
// Embedded faces: 0 Barlow Condensed Regular, 1 Condensed SemiBold, 2 Condensed Bold, 3 Condensed Black,
// 4 Barlow Regular, 5 Barlow SemiBold, 6 Barlow Bold. Tracking is extra letter spacing as a fraction of
// the height. A face that is not embedded falls back to the framework's default sans-serif face.
juce::Font themeFont(int face, float height, float tracking);

// Barlow lacks the arrows, triangles and stars of the kit's marks (→ ▸ ▾ ⇥ ★ ☆), and the framework
// has no per-glyph fallback: draw such marks in this face instead.
juce::Font symbolFont(float height);
} // namespace orbel
