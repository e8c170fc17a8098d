#pragma once

namespace solk
{

// The widest vector instructions the engine's kernels may use. Every kernel with a wide form gives the same
// bits as its SSE2 form: the same operations on the same operands, only more lanes at once (and never FMA).
// avx512 runs the same 256-bit AVX2 kernels with AVX-512VL's thirty-two vector registers.
enum class VectorPath
{
    sse2,
    avx2,
    avx512
};

// What this processor and operating system support.
VectorPath supportedVectorPath();

// The path the kernels take: the supported one unless limited. Read once per block by each kernel.
VectorPath activeVectorPath();

// Keeps the kernels at or below `widest` (tests compare the paths); never raises them above what is
// supported.
void limitVectorPath(VectorPath widest);

// Whether this processor can run `path`.
bool vectorPathSupported(VectorPath path);

// The kernel table of the active wide path, or nullptr when the kernels stay on SSE2.
template <typename Kernels>
const Kernels* activeWideKernels(const Kernels& avx2Kernels, const Kernels& avx512Kernels)
{
    switch (activeVectorPath())
    {
    case VectorPath::avx512:
        return &avx512Kernels;
    case VectorPath::avx2:
        return &avx2Kernels;
    case VectorPath::sse2:
        break;
    }
    return nullptr;
}

} // namespace solk
