#pragma once

#include "engine/Biquad.h"

namespace solk
{

// RBJ low shelf with slope 1 at 150 Hz. Designs with gains +G and -G are exact inverses, so the emphasis in
// front of the shaper is undone on its residue. Keeps the filter's state.
void designEmphasisShelf(Biquad& shelf, double gainDb, double rate);

} // namespace solk
