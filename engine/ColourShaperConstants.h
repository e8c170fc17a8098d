#pragma once

namespace solk::shaper_constants
{

// Beyond this tanh argument fastTanh is too coarse for the interval mean; the library path takes over.
constexpr float kNarrowRangeLimit = 3.5f;
constexpr float kMidpointWidth = 1e-5f;
constexpr float kTaylorWidth = 0.05f;
constexpr float kLog2E = 1.442695f;
constexpr float kLn2 = 0.6931472f;

} // namespace solk::shaper_constants
