#include "engine/CompressorEngine.h"

namespace solk
{

void CompressorEngine::processChunk(float* const*, int32_t, int32_t, bool, const float* const*, int32_t)
{
    // Pass-through until the signal flow is in place.
}

} // namespace solk
