/*
 * Parks a drop's threads while held_ is set, with one condition variable serving both directions:
 * Release wakes the parked threads, and a thread about to park wakes WaitUntilWaiting.
 */
#include "drop/drop_gate.h"

namespace zandrel {

void DropGate::Hold() {
  const std::lock_guard<std::mutex> lock(mutex_);
  held_ = true;
}

void DropGate::Release() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    held_ = false;
  }
  changed_.notify_all();
}

bool DropGate::Held() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return held_;
}

void DropGate::Pass() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!held_) return;
  ++waiting_;
  // Other threads parked in Pass wake too, find held_ still set and sleep again.
  changed_.notify_all();
  changed_.wait(lock, [this] { return !held_; });
  --waiting_;
}

void DropGate::WaitUntilWaiting() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return waiting_ > 0; });
}

}  // namespace zandrel
