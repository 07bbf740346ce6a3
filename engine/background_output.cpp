#include "engine/background_output.h"

#include <utility>

namespace zandrel {

BackgroundOutputFile::BackgroundOutputFile(std::unique_ptr<OutputFile> inner)
    : inner_(std::move(inner)) {
  current_.reserve(kChunk);
  writer_ = std::thread([this] { Run(); });
}

BackgroundOutputFile::~BackgroundOutputFile() {
  if (!finished_) Abandon();
}

void BackgroundOutputFile::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !queue_.empty() || ending_ || dropping_; });
    if (dropping_ || (queue_.empty() && ending_)) return;
    std::string chunk = std::move(queue_.front());
    queue_.pop_front();
    const bool failed = !failure_.ok();
    lock.unlock();
    Status written = failed ? Status() : inner_->Write(chunk);
    chunk.clear();
    lock.lock();
    if (!written.ok() && failure_.ok()) failure_ = std::move(written);
    spare_.push_back(std::move(chunk));
    changed_.notify_all();
  }
}

void BackgroundOutputFile::Hand(std::string chunk) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return queue_.size() < kWaiting; });
  queue_.push_back(std::move(chunk));
  if (!spare_.empty()) {
    current_ = std::move(spare_.back());
    spare_.pop_back();
  } else {
    current_.reserve(kChunk);
  }
  changed_.notify_all();
}

Status BackgroundOutputFile::Write(std::string_view bytes) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!failure_.ok()) return failure_;
  }
  while (!bytes.empty()) {
    const std::size_t room = kChunk - current_.size();
    const std::size_t n = bytes.size() < room ? bytes.size() : room;
    current_.append(bytes.data(), n);
    bytes.remove_prefix(n);
    if (current_.size() == kChunk) Hand(std::exchange(current_, {}));
  }
  return Status::Ok();
}

void BackgroundOutputFile::Finish(bool write_rest) {
  if (write_rest && !current_.empty()) Hand(std::exchange(current_, {}));
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
    dropping_ = !write_rest;
    changed_.notify_all();
  }
  writer_.join();
  finished_ = true;
}

Status BackgroundOutputFile::Close() {
  Finish(true);
  if (!failure_.ok()) {
    inner_->Abandon();  // a file whose bytes did not all get there is given up
    return failure_;
  }
  return inner_->Close();
}

void BackgroundOutputFile::Abandon() {
  // A new file keeps what it was given, as far as it gets; a replacing one is dropped whole.
  Finish(!inner_->Replaces());
  inner_->Abandon();
}

}  // namespace zandrel
