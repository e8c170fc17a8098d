#pragma once

#include "engine/Biquad.h"
#include "engine/ColourState.h"
#include "engine/DryDelay.h"
#include "engine/OversamplingStage.h"

#include <cstdint>
#include <vector>

namespace solk
{

// Everything the engine keeps for one of its two channels.
struct ChannelState
{
    OversamplingStage mainStage;
    OversamplingStage sidechainStage;
    Biquad hpf;
    uint8_t hpfEnabled = 0;
    DryDelay dryDelay;
    ColourState colour;
    std::vector<float> dryBuffer;
    std::vector<float> wetBuffer;
    std::vector<float> sidechainBuffer;
};

} // namespace solk
