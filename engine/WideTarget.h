#pragma once

// Included by each wide kernel file right after its #pragma GCC push_options: sets the instruction set for
// the rest of the file and names the namespace its kernels live in, SOLK_WIDE. The engine builds every wide
// kernel file twice: for AVX2, and with SOLK_WIDE_AVX512 defined for AVX2 with AVX-512VL, whose thirty-two
// vector registers hold the long filter chains without spilling. Both use the same 256-bit operations (never
// FMA), so both give the same bits. Headers written for these files (EightLanes.h, FastMathWide.h) come after
// it.
#ifdef SOLK_WIDE_AVX512
#pragma GCC target("avx2,avx512f,avx512vl")
#define SOLK_WIDE avx512
#else
#pragma GCC target("avx2")
#define SOLK_WIDE avx2
#endif
