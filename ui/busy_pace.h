#pragma once

#include <chrono>

namespace zandrel::ui {

// When the busy indicator shows: not before `after` since the work started, then at most
// every `every`.
struct BusyPace {
  std::chrono::steady_clock::duration after = std::chrono::milliseconds(500);
  std::chrono::steady_clock::duration every = std::chrono::milliseconds(50);
};

}  // namespace zandrel::ui
