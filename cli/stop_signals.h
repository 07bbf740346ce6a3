#pragma once

#include <atomic>

namespace zandrel {

// While it lives, an interrupt, a termination request or a hang-up (SIGINT, SIGTERM, SIGHUP; on
// Windows Ctrl+C or Ctrl+Break, and closing the console) sets `stop` and does nothing else; a
// second one of the same kind then acts as it would without it. One lives at a time.
class StopSignals {
 public:
  explicit StopSignals(std::atomic<bool>& stop);
  ~StopSignals();  // puts back the handling it found
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The exit status of a run ended by the first of them: 130, 143 or 129 (128 and the signal's
  // number); 0 when none came.
  int ExitStatus() const;
};

}  // namespace zandrel
