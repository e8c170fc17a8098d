#pragma once

namespace solk
{

// Maps any requested oversampling factor to the one the engine runs: 1 and 4 as asked, everything else 2.
int usedOversamplingFactor(int requested);

// Latency in host samples of the resampling chain for an engine factor (1, 2 or 4).
int oversamplingLatency(int factor);

} // namespace solk
