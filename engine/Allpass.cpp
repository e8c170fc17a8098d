/*
 * Sets up and resets the allpass chains: setup copies coefficients and zeroes the states, clear
 * zeroes only the states, and the pair's clear also drops its held sample.
 */
#include "engine/Allpass.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace solk
{

namespace
{
// Copies at most eight coefficients and returns how many sections are in use.
int32_t loadCoefficients(double (&coef)[kMaxAllpassSections], const double* coefficients, int32_t n)
{
    // A negative n gives no sections and more than eight gives eight; for n = 11, eight are
    // copied. Unused slots stay 0.0 and are never run, since process stops at count.
    const int32_t count = std::min(std::max(n, 0), kMaxAllpassSections);
    std::fill(std::begin(coef), std::end(coef), 0.0);
    std::copy(coefficients, coefficients + count, coef);
    return count;
}
} // namespace

void MonoAllpassChain::setup(const double* coefficients, int32_t n)
{
    count = loadCoefficients(coef, coefficients, n);
    clear();
}

void MonoAllpassChain::clear()
{
    std::fill(std::begin(x), std::end(x), 0.0);
    std::fill(std::begin(y), std::end(y), 0.0);
}

void StereoAllpassChain::setup(const double* coefficients, int32_t n)
{
    count = loadCoefficients(coef, coefficients, n);
    clear();
}

void StereoAllpassChain::clear()
{
    // All-zero bytes are +0.0 in each double.
    std::memset(x, 0, sizeof x);
    std::memset(y, 0, sizeof y);
}

void AllpassPair::clear()
{
    chainA.clear();
    chainB.clear();
    held = 0.0;
}

} // namespace solk
