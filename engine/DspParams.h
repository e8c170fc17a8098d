#pragma once

#include <cstdint>

namespace solk
{

// The engine's settings record, rebuilt by the processor for every host block.
struct DspParams
{
    float inputGainDb = 5.0f;
    float colourDriveDb = 0.0f;
    float outputGainDb = 0.0f;
    float attackMs = 2.8f;
    float releaseMs = 220.0f;
    int32_t ratioMode = 1; // 0 "2:1", 1 "4:1", 2 "8:1", 3 "10:1", 4 "SLAM"
    float mix = 1.0f;
    int32_t colour = 1;       // 0 CLEAN, 1 H2, 2 H3
    int32_t oversampling = 2; // requested factor
    float scHpfHz = 120.0f;   // below 1 Hz the high-pass is off
    uint8_t externalSidechain = 0;
    uint8_t scListen = 0;
    uint8_t delta = 0;
    int32_t stereoMode = 0; // 0 Stereo, 1 Mid, 2 Side
    uint8_t autoGain = 1;
};

} // namespace solk
