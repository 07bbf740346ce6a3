// Exclude patterns of many "**/" against a path 41 folders deep that they do not match: the cost
// grows with the folders and the "**/", never with the ways of spreading the one over the other.
#include <benchmark/benchmark.h>

#include <string>

#include "drop/exclude_rules.h"

namespace zandrel {
namespace {

void BM_ExcludeDoubleStars(benchmark::State& state) {
  std::string pattern;
  for (int i = 0; i < state.range(0); ++i) pattern += "**/";
  pattern += "x/";
  std::string path;
  for (int i = 0; i < 41; ++i) {
    path += 'd';
    path += static_cast<char>('0' + i % 3);
    path += '/';
  }
  path += "y";
  ExcludeRules rules;
  rules.Add(pattern);
  for (auto _ : state) benchmark::DoNotOptimize(rules.Match(path, true));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExcludeDoubleStars)
    ->Name("ExcludeRules/double_stars_41_folders")
    ->Arg(1)
    ->Arg(8)
    ->Arg(10)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zandrel
