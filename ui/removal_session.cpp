/*
 * Runs RemoveCreated on a backend worker and carries its counts to the window. Start sets the
 * shared count before the worker is launched, Count then updates it under the mutex and keeps at
 * most one post pending, and the completion hands over the steps.
 */
#include "ui/removal_session.h"

#include <memory>

namespace zandrel::ui {

RemovalSession::RemovalSession(shell::Backend& backend, RemovalWindow& window, BusyPace pace)
    : backend_(backend), window_(window), pace_(pace) {}

bool RemovalSession::Start(FileSystem& fs, std::vector<CreatedEntry> created) {
  if (running_) return false;
  running_ = true;
  stop_ = false;
  // Counted before `created` is moved into the worker's closure.
  const int total = static_cast<int>(DistinctCreated(created).size());
  {
    std::lock_guard lock(mutex_);
    done_ = 0;
    total_ = total;
    next_ = std::chrono::steady_clock::now() + pace_.after;
  }
  auto steps = std::make_shared<std::vector<RemovalStep>>();
  backend_.RunInBackground(
      [this, &fs, steps, created = std::move(created)] {
        const RemovalControl control{&stop_, [this](int done, int all) { Count(done, all); }};
        *steps = RemoveCreated(fs, created, control);
      },
      [this, steps, total] {
        // Cleared first, so that RemovalEnded may call Start again.
        running_ = false;
        window_.RemovalEnded(*steps, total);
      });
  return true;
}

void RemovalSession::Count(int done, int total) {
  {
    std::lock_guard lock(mutex_);
    done_ = done;
    total_ = total;
    // The removal never waits on the window for its count.
    const auto now = std::chrono::steady_clock::now();
    // While a post is pending, newer counts need none: it reads the latest done_, so 3, 4, 5 may
    // show as 5 alone.
    if (posted_ || now < next_) return;
    posted_ = true;
    next_ = now + pace_.every;
  }
  backend_.Post([this] {
    int done = 0, total = 0;
    {
      std::lock_guard lock(mutex_);
      posted_ = false;
      done = done_;
      total = total_;
    }
    // A post that runs after the end shows nothing.
    if (running_) window_.ShowRemovalBusy(done, total);
  });
}

}  // namespace zandrel::ui
