#pragma once

#include <condition_variable>
#include <mutex>

namespace zandrel {

// A hold on a running drop, set and released from another thread: while it is held, the drop's
// threads wait at their next safe point (before the walk takes its next entry or a worker begins
// its next file; a file in hand is finished).
class DropGate {
 public:
  // Holds the drop at its next safe point.
  void Hold();
  // Lets the drop go on.
  void Release();
  bool Held() const;
  // On a thread of the drop: returns at once when the gate is open, else once it is released.
  void Pass();
  // Returns once a thread of the drop waits in Pass (it must come to wait there: the gate is
  // or will be held before the drop ends).
  void WaitUntilWaiting();

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  int waiting_ = 0;  // threads of the drop waiting in Pass
};

}  // namespace zandrel
