#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

#include "drop/created_log.h"
#include "drop/remove_created.h"
#include "platform/file_system.h"
#include "ui/busy_pace.h"
#include "ui/shell/backend.h"

namespace zandrel::ui {

// What a removal session tells the window it runs for, on the user-interface thread.
class RemovalWindow {
 public:
  virtual ~RemovalWindow() = default;
  // `done` of the `total` entries are taken so far.
  virtual void ShowRemovalBusy(int done, int total) = 0;
  // The removal has ended, stopped or not: one step per entry taken, of `total`.
  virtual void RemovalEnded(const std::vector<RemovalStep>& steps, int total) = 0;
};

// The removal of what a stopped batch created (RemoveCreated), run on a worker of `backend` as a
// drop is, so that the window stays responsive: its count reaches `window` at the pace of the
// busy indicator, and Stop ends it before its next entry.
class RemovalSession {
 public:
  RemovalSession(shell::Backend& backend, RemovalWindow& window, BusyPace pace = {});
  RemovalSession(const RemovalSession&) = delete;
  RemovalSession& operator=(const RemovalSession&) = delete;

  // On the user-interface thread: removes `created` over `fs` (which must outlive the removal);
  // false, doing nothing, while a removal runs.
  bool Start(FileSystem& fs, std::vector<CreatedEntry> created);
  // Stops the running removal before its next entry; what it had not reached stays.
  void Stop() { stop_ = true; }
  // On the user-interface thread: from Start until just before RemovalEnded.
  bool running() const { return running_; }

 private:
  // On the removal's thread: `done` of `total`; posts it to the window when the pace allows.
  void Count(int done, int total);

  shell::Backend& backend_;
  RemovalWindow& window_;
  const BusyPace pace_;
  bool running_ = false;  // user-interface thread only
  std::atomic<bool> stop_ = false;

  std::mutex mutex_;  // guards what follows, handed over by the removal's thread
  int done_ = 0;
  int total_ = 0;
  bool posted_ = false;
  std::chrono::steady_clock::time_point next_{};
};

}  // namespace zandrel::ui
