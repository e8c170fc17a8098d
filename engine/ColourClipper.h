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

    // The ceiling's constants for the four-lane step, worked out once for a run of steps.
    struct Shape
    {
        __m128 ceiling;
        __m128 insideDivisor; // 12 c^2
        __m128 cubicDivisor;  // 3 c^2
        __m128 limit;         // 2c / 3
    };
    Shape shape() const
    {
        return {_mm_set1_ps(ceiling), _mm_set1_ps(12.0f * ceiling * ceiling),
                _mm_set1_ps(3.0f * ceiling * ceiling), _mm_set1_ps(2.0f * ceiling / 3.0f)};
    }

    // Four consecutive samples in SIMD lanes, of which the first count (1 to 4) are real: the same residues
    // as count calls of process.
    __m128 processFour(__m128 x, int32_t count, const Shape& shape)
    {
        const __m128 residue = residueFour(x, lanes::laggedByOne(x, previous), shape);
        previous = lanes::lane(x, count - 1);
        return residue;
    }
    __m128 processFour(__m128 x, int32_t count) { return processFour(x, count, shape()); }
    void processSpan(const float* x, float* residue, int32_t count);

  private:
    // process's three cases, each lane with p as its previous sample.
    static __m128 residueFour(__m128 x, __m128 p, const Shape& shape)
    {
        using lanes::negated;
        using lanes::select;
        const __m128 x2 = _mm_mul_ps(x, x);
        const __m128 bothInside = _mm_and_ps(_mm_cmple_ps(lanes::absolute(x), shape.ceiling),
                                             _mm_cmple_ps(lanes::absolute(p), shape.ceiling));
        const __m128 inside = _mm_div_ps(
            _mm_mul_ps(negated(_mm_add_ps(x, p)), _mm_add_ps(x2, _mm_mul_ps(p, p))), shape.insideDivisor);
        const __m128 beyondX = _mm_cmpge_ps(lanes::absolute(x), shape.ceiling);
        const __m128 beyond = _mm_sub_ps(_mm_or_ps(shape.limit, _mm_and_ps(_mm_set1_ps(-0.0f), x)), x);
        const __m128 cubic = _mm_div_ps(negated(_mm_mul_ps(x2, x)), shape.cubicDivisor);
        return select(bothInside, inside, select(beyondX, beyond, cubic));
    }
};

} // namespace solk
