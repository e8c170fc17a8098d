#pragma once

#include "engine/HalfbandFir.h"

#include <cstdint>

namespace solk::avx2
{

// The FIR stages' batch of kFirWidestBatch dot products over window + j, written oldest first (out[t] is the
// one over window + kFirWidestBatch - 1 - t), in eight-lane registers. Each lane sums its products in tap
// order, as the four-lane batches do, so the results are identical. Only on a processor with AVX2.
void dotBatch(const float* coefficients, const float* window, int32_t length, float* out);

} // namespace solk::avx2
