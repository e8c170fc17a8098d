#pragma once

#include <cstdint>

namespace solk
{

// Maps any requested oversampling factor to the one the engine runs: 1 and 4 as asked, everything else 2.
int usedOversamplingFactor(int requested);

// Latency in host samples of the resampling chain for an engine factor (1, 2 or 4). Safe from any thread; the
// 2x value is measured once per process.
int oversamplingLatency(int factor);

// Centre of gravity of the 2x IIR interpolate-and-decimate impulse response, rounded to whole samples.
int32_t measureIirLatency();

// Builds the shared filter designs and measures the 2x latency, so that the audio thread only ever reads
// them. Called from prepare.
void warmUpOversampling();

} // namespace solk
