#pragma once

#include "engine/VectorPath.h"

namespace solk
{

inline const char* vectorPathName(VectorPath path)
{
    switch (path)
    {
    case VectorPath::avx512:
        return "AVX2 with AVX-512VL registers";
    case VectorPath::avx2:
        return "AVX2";
    case VectorPath::sse2:
        break;
    }
    return "SSE2";
}

// Runs body(path) once on every kernel path this processor has, narrowest first, then lets the kernels take
// the widest again.
template <typename Body> void onEveryVectorPath(Body&& body)
{
    for (const VectorPath path : {VectorPath::sse2, VectorPath::avx2, VectorPath::avx512})
        if (vectorPathSupported(path))
        {
            limitVectorPath(path);
            body(path);
        }
    limitVectorPath(supportedVectorPath());
}

} // namespace solk
