#include "engine/VectorPath.h"

#include <atomic>

namespace solk
{

namespace
{

VectorPath detectVectorPath()
{
    // The check covers the operating system's saving of the wide registers as well as the instructions.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? VectorPath::avx2 : VectorPath::sse2;
}

// Set when the module loads, so the audio thread never meets a first-use guard.
const VectorPath supported = detectVectorPath();
std::atomic<VectorPath> active{supported};

} // namespace

VectorPath supportedVectorPath()
{
    return supported;
}

VectorPath activeVectorPath()
{
    return active.load(std::memory_order_relaxed);
}

void limitVectorPath(VectorPath widest)
{
    active.store(widest == VectorPath::sse2 ? VectorPath::sse2 : supported, std::memory_order_relaxed);
}

} // namespace solk
