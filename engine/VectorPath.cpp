#include "engine/VectorPath.h"

#include <algorithm>
#include <atomic>

namespace solk
{

namespace
{

VectorPath detectVectorPath()
{
    // The check covers the operating system's saving of the wide registers as well as the instructions.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl"))
        return VectorPath::avx512;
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
    active.store(std::min(widest, supported), std::memory_order_relaxed);
}

bool vectorPathSupported(VectorPath path)
{
    return path <= supported;
}

} // namespace solk
