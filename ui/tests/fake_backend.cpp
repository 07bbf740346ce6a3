/*
 * Queues work between background threads and the test's thread, which stands in for the
 * user-interface thread. Posted calls and blocking calls wait in separate queues, and one mutex
 * and one condition variable guard both together with the count of running jobs. The test drains
 * them with one of the run or serve methods, which invoke each call after releasing the mutex, so
 * it may post or call again.
 */
#include "ui/tests/fake_backend.h"

namespace zandrel::ui::testing {

FakeBackend::~FakeBackend() {
  // A job still blocked in Call would never end here, so its calls must be served first.
  for (std::thread& thread : threads_) thread.join();
}

void FakeBackend::Post(std::function<void()> call) {
  std::lock_guard lock(mutex_);
  posted_.push_back(std::move(call));
  changed_.notify_all();
}

void FakeBackend::Call(std::function<void()> call) {
  if (OnUiThread()) {
    call();
    return;
  }
  bool served = false;
  std::unique_lock lock(mutex_);
  // Capturing locals by reference works because this frame waits until served is set.
  calls_.push_back([&] {
    call();
    std::lock_guard served_lock(mutex_);
    served = true;
    changed_.notify_all();
  });
  changed_.notify_all();
  changed_.wait(lock, [&] { return served; });
}

void FakeBackend::RunInBackground(std::function<void()> work, std::function<void()> done) {
  std::lock_guard lock(mutex_);
  // Counted before the thread exists, so a waiter can't mistake a starting job for idleness.
  ++running_;
  threads_.emplace_back([this, work = std::move(work), done = std::move(done)]() mutable {
    work();
    std::lock_guard ended(mutex_);
    // Queued under the same lock that lowers running_, so RunUntilIdle can't return between the
    // two and miss done.
    posted_.push_back(std::move(done));
    --running_;
    changed_.notify_all();
  });
}

void FakeBackend::ServeCallsUntilIdle() {
  for (;;) {
    std::function<void()> call;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return !calls_.empty() || running_ == 0; });
      if (calls_.empty()) return;
      call = std::move(calls_.front());
      calls_.pop_front();
    }
    call();
  }
}

bool FakeBackend::RunPosted() {
  bool ran = false;
  for (;;) {
    std::function<void()> call;
    {
      std::lock_guard lock(mutex_);
      if (posted_.empty()) return ran;
      call = std::move(posted_.front());
      posted_.pop_front();
    }
    call();
    ran = true;
  }
}

void FakeBackend::RunUntilIdle() {
  for (;;) {
    std::function<void()> call;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return !calls_.empty() || !posted_.empty() || running_ == 0; });
      // Blocking calls go first because a thread is waiting on each.
      if (!calls_.empty()) {
        call = std::move(calls_.front());
        calls_.pop_front();
      } else if (!posted_.empty()) {
        call = std::move(posted_.front());
        posted_.pop_front();
      } else {
        return;
      }
    }
    call();
  }
}

std::size_t FakeBackend::posted() const {
  std::lock_guard lock(mutex_);
  return posted_.size();
}

}  // namespace zandrel::ui::testing
