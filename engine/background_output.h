#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_system.h"

namespace zandrel {

// An output that hands what it is given to a thread of its own, which writes it to `inner` in
// order, so that writing a large file overlaps reading and converting it. Bytes are gathered in
// chunks; a few chunks wait at most, so memory stays bounded. Failures of `inner` are those of
// this file, reported by the next Write() once known and by Close().
class BackgroundOutputFile final : public OutputFile {
 public:
  explicit BackgroundOutputFile(std::unique_ptr<OutputFile> inner);
  ~BackgroundOutputFile() override;
  BackgroundOutputFile(const BackgroundOutputFile&) = delete;
  BackgroundOutputFile& operator=(const BackgroundOutputFile&) = delete;

  Status Write(std::string_view bytes) override;
  // Writes what is left, waits for the thread, then closes `inner`.
  Status Close() override;
  // Abandons `inner`: a new file after writing what it was given, a replacing one at once.
  void Abandon() override;
  bool Replaces() const override { return inner_->Replaces(); }

 private:
  static constexpr std::size_t kChunk = 1 << 20;
  static constexpr std::size_t kWaiting = 4;  // chunks handed over and not yet written, at most

  void Hand(std::string chunk);  // queues a full chunk, waiting while kWaiting are queued
  void Finish(bool write_rest);  // ends the thread, writing what is queued when `write_rest`
  void Run();

  std::unique_ptr<OutputFile> inner_;
  std::string current_;  // the chunk being gathered
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> queue_;  // chunks to write, oldest first
  std::vector<std::string> spare_;  // written chunks, kept for reuse
  Status failure_;  // the first failure of `inner`
  bool ending_ = false;
  bool dropping_ = false;
  bool finished_ = false;
  std::thread writer_;
};

}  // namespace zandrel
