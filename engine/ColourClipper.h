#pragma once

#include "engine/FourLanes.h"

#include <cstdint>

namespace solk
{

// Cubic soft clipper C(x) = x - x^3 / (3 c^2) inside the ceiling c, +-2c/3 beyond, with antiderivative
// anti-aliasing. Returns the residue C - x so the caller can scale the distortion by a depth.
struct CubicClipper
{
    float ceiling = 1.0f;
    float previous = 0.0f;

    float process(float x);
    // Four consecutive samples in SIMD lanes, of which the first count (1 to 4) are real: the same residues
    // as count calls of process.
    __m128 processFour(__m128 x, int32_t count)
    {
        const __m128 residue = residueFour(x, lanes::laggedByOne(x, previous));
        previous = lanes::lane(x, count - 1);
        return residue;
    }
    void processSpan(const float* x, float* residue, int32_t count);

  private:
    // process's three cases, each lane with p as its previous sample.
    __m128 residueFour(__m128 x, __m128 p) const
    {
        using lanes::negated;
        using lanes::select;
        const __m128 c = _mm_set1_ps(ceiling);
        const __m128 x2 = _mm_mul_ps(x, x);
        const __m128 bothInside =
            _mm_and_ps(_mm_cmple_ps(lanes::absolute(x), c), _mm_cmple_ps(lanes::absolute(p), c));
        const __m128 inside =
            _mm_div_ps(_mm_mul_ps(negated(_mm_add_ps(x, p)), _mm_add_ps(x2, _mm_mul_ps(p, p))),
                       _mm_set1_ps(12.0f * ceiling * ceiling));
        const __m128 beyondX = _mm_cmpge_ps(lanes::absolute(x), c);
        const __m128 limit = _mm_or_ps(_mm_set1_ps(2.0f * ceiling / 3.0f), _mm_and_ps(_mm_set1_ps(-0.0f), x));
        const __m128 beyond = _mm_sub_ps(limit, x);
        const __m128 cubic = _mm_div_ps(negated(_mm_mul_ps(x2, x)), _mm_set1_ps(3.0f * ceiling * ceiling));
        return select(bothInside, inside, select(beyondX, beyond, cubic));
    }
};

} // namespace solk
