#pragma once

namespace solk
{

// The widest vector instructions the engine's kernels may use. Every kernel with an AVX2 form gives the same
// bits as its SSE2 form: the same operations on the same operands, only more lanes at once (and never FMA).
enum class VectorPath
{
    sse2,
    avx2
};

// What this processor and operating system support.
VectorPath supportedVectorPath();

// The path the kernels take: the supported one unless limited. Read once per block by each kernel.
VectorPath activeVectorPath();

// Keeps the kernels at or below `widest` (tests compare both paths); never raises them above what is
// supported.
void limitVectorPath(VectorPath widest);

inline bool useAvx2()
{
    return activeVectorPath() == VectorPath::avx2;
}

} // namespace solk
