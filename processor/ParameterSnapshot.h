#pragma once

#include "engine/DspParams.h"

namespace marqen
{

// The plain values of the fifteen parameters for one block, choices decoded.
struct ParameterSnapshot
{
    float input = 5.0f;
    int ratio = 1;
    float punch = 50.0f;
    float release = 50.0f;
    float output = 0.0f;
    float mix = 1.0f;
    int colour = 1;
    bool autoGain = true;
    float scHpfHz = 120.0f;
    bool externalSidechain = false;
    int stereoMode = 0;
    int oversampling = 2;
    bool bypass = false;
    bool delta = false;
    bool scListen = false;
};

// The raw values in layout order, as read from the parameter state.
struct RawParameterValues
{
    float input, ratio, punch, release, output, mix, colour, autogain, schpf, scsource, stmode, os, bypass,
        delta, sclisten;
};

// Choice index of a raw value: nearest integer (ties to even), clamped to 0..count-1.
int choiceIndex(float raw, int count);

ParameterSnapshot decodeSnapshot(const RawParameterValues& raw);

solk::DspParams makeDspParams(const ParameterSnapshot& snapshot);

} // namespace marqen
