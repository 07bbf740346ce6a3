/*
 * Combines a processor check made once at startup with a switch that can change while the program
 * runs.
 */
#include "engine/wide_vectors.h"

#include <atomic>

namespace zandrel {
namespace {

#if defined(ZANDREL_WIDE_VECTORS)
const bool kHasAvx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();
#else
constexpr bool kHasAvx2 = false;
#endif

std::atomic<bool> use_wide{true};

}  // namespace

// Relaxed order is enough, as the flag guards no other data.
bool WideVectors() { return kHasAvx2 && use_wide.load(std::memory_order_relaxed); }

bool wide_vectors_detail::UseWideVectors(bool use) { return use_wide.exchange(use); }

}  // namespace zandrel
