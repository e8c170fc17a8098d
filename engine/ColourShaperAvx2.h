#pragma once

#include "engine/ColourShaper.h"

#include <cstdint>

namespace solk::avx2
{

// AdaaTanhShaper::processSpan's work on eight consecutive samples at a time in AVX2 lanes, each lane taking
// the same single-precision operations as the four-lane form. Runs whole groups of eight from the start and
// stops before a group with a lane in the wide range (that group needs the scalar double-precision path);
// returns how many samples it did. Only on a processor with AVX2.
int32_t shapeEights(AdaaTanhShaper& shaper, const double* v, float* residue, int32_t count);

} // namespace solk::avx2
