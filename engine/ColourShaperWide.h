#pragma once

#include "engine/ColourShaper.h"
#include "engine/VectorPath.h"

#include <cstdint>

namespace solk
{

// AdaaTanhShaper::processSpan's work on eight consecutive samples at a time in AVX2 lanes, each lane taking
// the same single-precision operations as the four-lane form. Runs whole groups of eight from the start and
// stops before a group with a lane in the wide range (that group needs the scalar double-precision path);
// returns how many samples it did.
struct ColourShaperKernels
{
    int32_t (*shapeEights)(AdaaTanhShaper& shaper, const double* v, float* residue, int32_t count);
};

namespace avx2
{
extern const ColourShaperKernels colourShaperKernels;
}
namespace avx512
{
extern const ColourShaperKernels colourShaperKernels;
}

inline const ColourShaperKernels* wideColourShaperKernels()
{
    return activeWideKernels(avx2::colourShaperKernels, avx512::colourShaperKernels);
}

} // namespace solk
