#pragma once

#include "engine/HalfbandFir.h"
#include "engine/VectorPath.h"

#include <cstdint>

namespace solk
{

// The FIR stages' batch of kFirWidestBatch dot products over window + j, written oldest first (out[t] is the
// one over window + kFirWidestBatch - 1 - t), in eight-lane registers. Each lane sums its products in tap
// order, as the four-lane batches do, so the results are identical.
struct FirBatchKernels
{
    FirBatchKernel dotBatch;
};

namespace avx2
{
extern const FirBatchKernels firBatchKernels;
}
namespace avx512
{
extern const FirBatchKernels firBatchKernels;
}

inline const FirBatchKernels* wideFirBatchKernels()
{
    return activeWideKernels(avx2::firBatchKernels, avx512::firBatchKernels);
}

} // namespace solk
