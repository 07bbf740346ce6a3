// zandrel-bench-memcpy [MIB]: copies MIB MiB (default 1024, at least 1024) from one buffer into
// another, far more than any cache holds, and prints the best of 5 rates in GB/s (10^9 bytes a
// second): the memory reference of the whole-program figures.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

int main(int argc, char** argv) {
  constexpr std::size_t kLeastMiB = 1024;
  constexpr int kRuns = 5;
  std::size_t mib = kLeastMiB;
  if (argc > 2 || (argc == 2 && (mib = std::strtoull(argv[1], nullptr, 10)) < kLeastMiB)) {
    std::fputs("usage: zandrel-bench-memcpy [MIB], MIB >= 1024\n", stderr);
    return 2;
  }
  const std::size_t bytes = mib << 20;
  const std::unique_ptr<char[]> from(new char[bytes]), to(new char[bytes]);
  // Every page of both buffers touched before the timing, so no run pays for page faults.
  for (std::size_t i = 0; i < bytes; ++i) from[i] = static_cast<char>(i * 131);
  std::memset(to.get(), 1, bytes);
  double best = 0;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = std::chrono::steady_clock::now();
    std::memcpy(to.get(), from.get(), bytes);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::max(best, static_cast<double>(bytes) / took.count() / 1e9);
  }
  // A byte of the copy read back, so that the copies are not left out.
  if (to[bytes / 2] != from[bytes / 2]) return 1;
  std::printf("%.3f\n", best);
  return 0;
}
