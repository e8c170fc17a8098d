#include "engine/ColourClipper.h"

#include "engine/FourLanes.h"

#include <algorithm>
#include <cmath>

namespace solk
{

namespace
{

using lanes::negated;
using lanes::select;

// The three cases of process, each lane with the lane before it as its previous sample.
__m128 residueFour(__m128 x, __m128 p, float ceiling)
{
    const __m128 signBit = _mm_set1_ps(-0.0f);
    const __m128 c = _mm_set1_ps(ceiling);
    const __m128 x2 = _mm_mul_ps(x, x);
    const __m128 bothInside =
        _mm_and_ps(_mm_cmple_ps(_mm_andnot_ps(signBit, x), c), _mm_cmple_ps(_mm_andnot_ps(signBit, p), c));
    const __m128 inside = _mm_div_ps(_mm_mul_ps(negated(_mm_add_ps(x, p)), _mm_add_ps(x2, _mm_mul_ps(p, p))),
                                     _mm_set1_ps(12.0f * ceiling * ceiling));
    const __m128 beyondX = _mm_cmpge_ps(_mm_andnot_ps(signBit, x), c);
    const __m128 limit = _mm_or_ps(_mm_set1_ps(2.0f * ceiling / 3.0f), _mm_and_ps(signBit, x));
    const __m128 beyond = _mm_sub_ps(limit, x);
    const __m128 cubic = _mm_div_ps(negated(_mm_mul_ps(x2, x)), _mm_set1_ps(3.0f * ceiling * ceiling));
    return select(bothInside, inside, select(beyondX, beyond, cubic));
}

} // namespace

float CubicClipper::process(float x)
{
    const float c = ceiling;
    const float p = previous;
    float residue;
    if (std::fabs(x) <= c && std::fabs(p) <= c)
        residue = -(x + p) * (x * x + p * p) / (12.0f * c * c);
    else if (std::fabs(x) >= c)
        residue = std::copysign(2.0f * c / 3.0f, x) - x;
    else
        residue = -(x * x * x) / (3.0f * c * c);
    previous = x;
    return residue;
}

void CubicClipper::processSpan(const float* x, float* residue, int32_t count)
{
    for (int32_t start = 0; start < count; start += 4)
    {
        const int32_t n = std::min<int32_t>(count - start, 4);
        alignas(16) float lanes[4] = {x[start], x[start], x[start], x[start]};
        for (int32_t k = 1; k < n; ++k)
            lanes[k] = x[start + k];
        const __m128 v = _mm_load_ps(lanes);
        const __m128 lagged =
            _mm_move_ss(_mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(v), 4)), _mm_set_ss(previous));
        alignas(16) float out[4];
        _mm_store_ps(out, residueFour(v, lagged, ceiling));
        std::copy_n(out, n, residue + start);
        previous = lanes[n - 1];
    }
}

} // namespace solk
