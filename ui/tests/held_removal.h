#pragma once

#include <condition_variable>
#include <mutex>
#include <string>

#include "platform/forwarding_file_system.h"

namespace zandrel::ui::testing {

// A file system whose removal number `hold_at` (from 1, files and folders alike) waits, once
// it has begun, until the test lets it go: the removal is then known to be running.
class HeldRemoval final : public ForwardingFileSystem {
 public:
  HeldRemoval(FileSystem& target, int hold_at) : ForwardingFileSystem(target), hold_at_(hold_at) {}

  Status Remove(const std::string& path) override {
    Wait();
    return ForwardingFileSystem::Remove(path);
  }
  Status RemoveFolder(const std::string& path) override {
    Wait();
    return ForwardingFileSystem::RemoveFolder(path);
  }
  // Returns once the held removal waits.
  void WaitUntilHeld() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return held_; });
  }
  // Lets the held removal, and every later one, go on.
  void LetGo() {
    std::lock_guard lock(mutex_);
    let_go_ = true;
    changed_.notify_all();
  }

 private:
  void Wait() {
    std::unique_lock lock(mutex_);
    if (++removals_ != hold_at_) return;
    held_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return let_go_; });
  }

  const int hold_at_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int removals_ = 0;
  bool held_ = false;
  bool let_go_ = false;
};

}  // namespace zandrel::ui::testing
