#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ui/shell/backend.h"

namespace zandrel::ui::testing {

// A backend without windows whose user-interface thread is the test's own: posted calls wait in a
// queue until the test runs them, blocking calls from other threads wait until the test serves
// them, and each background job runs on a std::thread that posts its `done` when it ends.
class FakeBackend final : public shell::Backend {
 public:
  FakeBackend() : ui_thread_(std::this_thread::get_id()) {}
  ~FakeBackend() override;

  std::unique_ptr<shell::DialogPeer> CreateDialog(const shell::DialogTemplate&,
                                                  const shell::Resources&, shell::DialogEvents&,
                                                  shell::DialogPeer*) override {
    return nullptr;
  }
  int MessageBox(shell::DialogPeer*, std::string_view, std::string_view,
                 shell::MessageBoxButtons) override {
    return 1;
  }
  bool ShowHelp(shell::DialogPeer*, const std::string&) override { return false; }
  std::string ExecutablePath() const override { return {}; }
  bool HasJapaneseFont() const override { return true; }
  const shell::TextConverter& Converter() const override { return shell::Utf8Converter(); }
  bool OnUiThread() const override { return std::this_thread::get_id() == ui_thread_; }
  void Post(std::function<void()> call) override;
  void Call(std::function<void()> call) override;
  void RunInBackground(std::function<void()> work, std::function<void()> done) override;

  // Serves blocking calls, in the order they come, until every background job has ended; posted
  // calls stay queued.
  void ServeCallsUntilIdle();
  // Runs the posted calls in order, those they post included; false when none was queued.
  bool RunPosted();
  // Serves calls and runs posted ones as they come until no background job runs and nothing is
  // queued.
  void RunUntilIdle();
  // How many posted calls wait.
  std::size_t posted() const;

 private:
  const std::thread::id ui_thread_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> posted_;
  std::deque<std::function<void()>> calls_;  // blocking calls from other threads
  int running_ = 0;                          // background jobs not ended yet
  std::vector<std::thread> threads_;
};

}  // namespace zandrel::ui::testing
