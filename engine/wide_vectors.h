#pragma once

// The searches' 32-byte vector paths: AVX2, chosen when the program runs, on x86 compilers that
// can build for it whatever the target (GCC, Clang).
#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ZANDREL_WIDE_VECTORS 1
#define ZANDREL_WIDE_TARGET __attribute__((target("avx2")))
#endif

namespace zandrel {

// True when the wide paths run: the processor and the system run AVX2, and no test turned them
// off.
bool WideVectors();

namespace wide_vectors_detail {
// Turns the wide paths on or off (they are on wherever they can run); tests turn them off to check
// the 16-byte paths on a processor that has AVX2. Returns the setting before.
bool UseWideVectors(bool use);
}  // namespace wide_vectors_detail

}  // namespace zandrel
