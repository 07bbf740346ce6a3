/*
 * Writes a file on a thread of its own while the converting thread goes on. Accept gathers ranges
 * in batch_, which point into lent memory or into a chunk the bytes were copied to; Hand queues
 * the batch, and Run writes it and marks its memory free, which wakes a waiting Take or LendView.
 * The mutex guards the queue, the pools, the views and, while the writer runs, failure_; batch_,
 * lent_ and the current chunk belong to the converting thread alone. Finish joins the writer
 * before inner_ is closed or abandoned.
 */
#include "engine/background_output.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <utility>

namespace zandrel {

BackgroundOutputFile::BackgroundOutputFile(std::unique_ptr<OutputFile> inner)
    : inner_(std::move(inner)) {}

std::unique_ptr<BackgroundOutputFile> BackgroundOutputFile::Start(
    std::unique_ptr<OutputFile>& inner) {
  std::unique_ptr<BackgroundOutputFile> behind(new BackgroundOutputFile(std::move(inner)));
  try {
    behind->writer_ = std::thread([raw = behind.get()] { raw->Run(); });
  } catch (const std::system_error&) {
    inner = std::move(behind->inner_);  // nothing was written through it
    // Keeps the destructor from calling Abandon, which would use the inner_ just moved away and
    // join a thread that did not start.
    behind->finished_ = true;
    return nullptr;
  } catch (...) {
    inner = std::move(behind->inner_);
    behind->finished_ = true;
    throw;
  }
  return behind;
}

BackgroundOutputFile::~BackgroundOutputFile() {
  // The writer has to be joined before its std::thread is destroyed, or the program would be
  // terminated.
  if (!finished_) Abandon();
}

void BackgroundOutputFile::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !queue_.empty() || ending_ || dropping_; });
    // Dropping leaves queued batches unwritten; ending leaves only once the queue is empty.
    if (dropping_ || (queue_.empty() && ending_)) return;
    Batch batch = std::move(queue_.front());
    queue_.pop_front();
    const bool failed = !failure_.ok();
    // The lock is not held during the write, so the converting thread can queue, take and lend
    // meanwhile.
    lock.unlock();
    // After a failure nothing more is written; the memory still comes back.
    Status written = failed ? Status() : WriteBatch(batch);
    lock.lock();
    if (!written.ok() && failure_.ok()) {
      failure_ = std::move(written);
      // Lets Accept look for a failure without taking the lock on each write.
      failed_.store(true, std::memory_order_release);
    }
    for (const char* memory : batch.freed) Free(memory);
    batch.ranges.clear();
    batch.in_file.clear();
    batch.freed.clear();
    // The cleared vectors keep their capacity, which Hand uses again for a later batch.
    spare_.push_back(std::move(batch));
    changed_.notify_all();
  }
}

// Keeps the order of the ranges while copying large ones from their source file. With three ranges
// of which only the second qualifies, the first goes through WriteRanges, the second through
// WriteFromFile, and gathered becomes 2, so the last call writes the third. Any of these spans may
// be empty.
Status BackgroundOutputFile::WriteBatch(const Batch& batch) {
  const std::span<const std::string_view> ranges(batch.ranges);
  std::size_t gathered = 0;  // the ranges before it are written
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    const InFile& in_file = batch.in_file[i];
    if (in_file.source.handle < 0 || ranges[i].size() < kKernelCopyFrom) continue;
    if (Status written = inner_->WriteRanges(ranges.subspan(gathered, i - gathered));
        !written.ok()) {
      return written;
    }
    if (Status copied = inner_->WriteFromFile(ranges[i], in_file.source, in_file.offset);
        !copied.ok()) {
      return copied;
    }
    gathered = i + 1;
  }
  return inner_->WriteRanges(ranges.subspan(gathered));
}

// Called with the mutex held.
void BackgroundOutputFile::Free(const char* memory) {
  for (std::vector<Memory>* pool : {&blocks_, &chunks_}) {
    for (Memory& m : *pool) {
      if (m.bytes.get() == memory) {
        m.free = true;
        return;
      }
    }
  }
  // The view is released by the converting thread, which has the time to spare.
  const auto view = std::find_if(views_.begin(), views_.end(), [memory](const LentView& v) {
    return !v.written && v.bytes.data() == memory;
  });
  if (view != views_.end()) view->written = true;
}

// Waits while all of the pool's `most` entries are in use, until the writer frees one; `lock` must
// hold the mutex, which the wait gives up meanwhile.
char* BackgroundOutputFile::Take(std::vector<Memory>& pool, std::size_t most, std::size_t capacity,
                                 std::unique_lock<std::mutex>& lock) {
  for (;;) {
    for (Memory& m : pool) {
      if (!m.free) continue;
      if (m.capacity < capacity) {
        // The old bytes are dropped, not carried over: a free entry has no range left to be
        // written.
        m.bytes.reset(new char[capacity]);
        m.capacity = capacity;
      }
      m.free = false;
      return m.bytes.get();
    }
    if (pool.size() < most) {
      // Left uninitialised, as a stream's own buffer is.
      pool.push_back({std::unique_ptr<char[]>(new char[capacity]), capacity, false});
      return pool.back().bytes.get();
    }
    changed_.wait(lock);
  }
}

void BackgroundOutputFile::Hand() {
  if (batch_.ranges.empty() && batch_.freed.empty()) return;
  Batch next;
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!spare_.empty()) {
    next = std::move(spare_.back());
    spare_.pop_back();
  }
  queue_.push_back(std::exchange(batch_, std::move(next)));
  last_memory_ = nullptr;
  changed_.notify_all();
}

// Joins a range to the one before when both touch in the same memory: 100 bytes followed by the
// next 50 become one range of 150, with the file offset of the first kept.
void BackgroundOutputFile::Add(std::string_view range, const char* memory, const InFile& in_file) {
  if (memory == last_memory_ && !batch_.ranges.empty()) {
    std::string_view& last = batch_.ranges.back();
    const InFile& last_in_file = batch_.in_file.back();
    // Bytes that go on in memory go on in the file they are of, where they are of one.
    if (last.data() + last.size() == range.data() &&
        (last_in_file.source.handle < 0) == (in_file.source.handle < 0)) {
      last = std::string_view(last.data(), last.size() + range.size());
      return;
    }
  }
  batch_.ranges.push_back(range);
  batch_.in_file.push_back(in_file);
  last_memory_ = memory;
}

void BackgroundOutputFile::Copy(std::string_view bytes) {
  while (!bytes.empty()) {
    if (chunk_ == nullptr || chunk_used_ == kChunk) {
      // A full chunk goes with the batch that writes it; a free one is taken for what follows.
      if (chunk_ != nullptr) {
        batch_.freed.push_back(chunk_);
        // Must come before Take: if the full chunk stayed in batch_, the writer could not free it
        // and the wait might not end.
        Hand();
      }
      std::unique_lock<std::mutex> lock(mutex_);
      chunk_ = Take(chunks_, kChunks, kChunk, lock);
      chunk_used_ = 0;
    }
    const std::size_t n = std::min(bytes.size(), kChunk - chunk_used_);
    std::memcpy(chunk_ + chunk_used_, bytes.data(), n);
    Add(std::string_view(chunk_ + chunk_used_, n), chunk_, {});
    // Return may queue part of a chunk still being filled. Later bytes go behind that part, so
    // what the writer reads does not change.
    chunk_used_ += n;
    bytes.remove_prefix(n);
  }
}

const char* BackgroundOutputFile::LentBlockOf(std::string_view bytes) const {
  const auto at = reinterpret_cast<std::uintptr_t>(bytes.data());
  for (const std::string_view block : lent_) {
    const auto begin = reinterpret_cast<std::uintptr_t>(block.data());
    // Testing the offset first keeps the subtraction from wrapping. In a block of 100 bytes, 10
    // bytes at offset 90 fit and 11 do not.
    if (at >= begin && at - begin <= block.size() && bytes.size() <= block.size() - (at - begin)) {
      return block.data();
    }
  }
  return nullptr;
}

Status BackgroundOutputFile::Write(std::string_view bytes) { return Accept(bytes, {}); }

Status BackgroundOutputFile::WriteFromFile(std::string_view bytes, const CopySource& source,
                                           std::uint64_t offset) {
  return Accept(bytes, {source, offset});
}

// Success means only that the bytes were taken. A failed write shows at a later call, or at the
// latest from Drain or Close.
Status BackgroundOutputFile::Accept(std::string_view bytes, const InFile& in_file) {
  if (failed_.load(std::memory_order_acquire)) {
    const std::lock_guard<std::mutex> lock(mutex_);
    return failure_;
  }
  if (bytes.empty()) return Status::Ok();
  // Bytes of a lent block stay unchanged until it is returned: they are written from there.
  if (bytes.size() >= kCopyBelow) {
    if (const char* block = LentBlockOf(bytes)) {
      Add(bytes, block, in_file);
      return Status::Ok();
    }
  }
  Copy(bytes);
  return Status::Ok();
}

char* BackgroundOutputFile::Lend(std::size_t capacity) {
  char* block = nullptr;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    block = Take(blocks_, kBlocks, capacity, lock);
  }
  lent_.emplace_back(block, capacity);
  return block;
}

void BackgroundOutputFile::LendView(std::string_view view, MappedFile& source) {
  std::vector<LentView> written;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto busy = [this] {
      return std::count_if(views_.begin(), views_.end(),
                           [](const LentView& v) { return !v.written; });
    };
    changed_.wait(lock, [&] { return busy() < static_cast<std::ptrdiff_t>(kBlocks); });
    // Views not yet written keep the order they were lent in, so Free marks the oldest first when
    // two begin at the same address.
    const auto done = std::stable_partition(views_.begin(), views_.end(),
                                            [](const LentView& v) { return !v.written; });
    written.assign(done, views_.end());
    views_.erase(done, views_.end());
    views_.push_back({view, &source});
  }
  lent_.push_back(view);
  for (const LentView& v : written) {
    // Release takes offsets into the source: a view of 1000 bytes that begins at 4096 gives back
    // 4096 to 5096.
    const std::size_t begin = v.bytes.data() - v.source->Bytes().data();
    v.source->Release(begin, begin + v.bytes.size());
  }
}

// `block` must be the start of a block or view still lent, since erase needs an entry to remove.
void BackgroundOutputFile::Return(const char* block) {
  lent_.erase(std::find_if(lent_.begin(), lent_.end(),
                           [block](std::string_view b) { return b.data() == block; }));
  // Free once the ranges written from it so far are on their way.
  batch_.freed.push_back(block);
  Hand();
}

void BackgroundOutputFile::Finish(bool write_rest) {
  if (finished_) return;
  // Queued before ending_ is set, or the writer could find the queue empty and leave without the
  // last batch.
  if (write_rest) Hand();
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
    dropping_ = !write_rest;
    changed_.notify_all();
  }
  writer_.join();
  finished_ = true;
}

Status BackgroundOutputFile::Drain() {
  Finish(true);
  // Read without the lock, as the writer has been joined.
  return failure_;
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
