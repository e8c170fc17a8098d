#pragma once

#include "engine/DspParams.h"

namespace solk
{

// The settings record made safe for the engine: every float finite and inside the range the controls
// produce, every index inside its table, switches 0 or 1 and the oversampling request mapped to the factor
// the engine runs.
DspParams withinLimits(const DspParams& requested);

} // namespace solk
