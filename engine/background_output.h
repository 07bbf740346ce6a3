#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/block_lender.h"
#include "platform/file_system.h"

namespace zandrel {

// An output that hands what it is given to a thread of its own, which writes it to `inner` in
// order, so that writing a large file overlaps reading and converting it. It lends the blocks a
// stream reads into, or takes views of a mapped file as lent: unchanged bytes written from a lent
// block or view are passed to `inner` as ranges of it (one gather write for many), and only other
// bytes are copied, into chunks. A few blocks, views and chunks exist at most, so memory stays
// bounded, and a view is released once written from. Failures of `inner` are those of this
// file, reported by the next Write() once known and by Close().
class BackgroundOutputFile final : public OutputFile, public BlockLender {
 public:
  // `inner` written behind by a thread of its own; null, with `inner` left as it was, when the
  // system starts no thread.
  static std::unique_ptr<BackgroundOutputFile> Start(std::unique_ptr<OutputFile>& inner);
  ~BackgroundOutputFile() override;
  BackgroundOutputFile(const BackgroundOutputFile&) = delete;
  BackgroundOutputFile& operator=(const BackgroundOutputFile&) = delete;

  Status Write(std::string_view bytes) override;
  // As Write(); bytes of a lent block or view, when many, are copied file to file by `inner`.
  Status WriteFromFile(std::string_view bytes, const CopySource& source,
                       std::uint64_t offset) override;
  // Writes what is left and waits for the thread, with `inner` still open: nothing more may be
  // written after it. The first failure of `inner`.
  Status Drain();
  // Writes what is left, waits for the thread, then closes `inner`.
  Status Close() override;
  // Abandons `inner`: a new file after writing what it was given, a replacing one at once.
  void Abandon() override;
  bool Replaces() const override { return inner_->Replaces(); }

  char* Lend(std::size_t capacity) override;
  void LendView(std::string_view view, MappedFile& source) override;
  void Return(const char* block) override;

 private:
  // Holds `inner` with no thread yet.
  explicit BackgroundOutputFile(std::unique_ptr<OutputFile> inner);

  static constexpr std::size_t kChunk = 256 << 10;  // copied bytes gathered in one piece
  static constexpr std::size_t kChunks = 4;         // chunks at most, filling or to be written
  static constexpr std::size_t kBlocks = 4;         // blocks at most, lent or to be written
  static constexpr std::size_t kCopyBelow = 1024;   // shorter bytes of a block are copied
  // Unchanged bytes of a file from this many on are copied file to file; fewer are gathered into
  // one write with the rest, which costs fewer calls.
  static constexpr std::size_t kKernelCopyFrom = 64 << 10;

  // A stretch of memory of this output: a read block or a chunk of copied bytes.
  struct Memory {
    std::unique_ptr<char[]> bytes;
    std::size_t capacity = 0;
    bool free = true;  // neither lent nor filling nor waiting to be written
  };
  // Where a range's bytes lie in a file the system copies from; no handle when they are no file's.
  struct InFile {
    CopySource source;
    std::uint64_t offset = 0;
  };
  // Writes handed to the thread at once: the ranges in order (and where each lies in a file), and
  // the memory that is free once they are written.
  struct Batch {
    std::vector<std::string_view> ranges;
    std::vector<InFile> in_file;  // one for each range
    std::vector<const char*> freed;
  };
  // A view lent and not yet written from, and the file it is of.
  struct LentView {
    std::string_view bytes;
    MappedFile* source = nullptr;
    bool written = false;  // returned and written from: to be released
  };

  // Appends `range` (lying in a file as `in_file` says) to the batch, joined to the last range
  // when it goes on in the same memory.
  void Add(std::string_view range, const char* memory, const InFile& in_file);
  // Writes `batch` to `inner`: its ranges of many bytes of a file copied file to file, every
  // other stretch of ranges in one gather write.
  Status WriteBatch(const Batch& batch);
  // Takes `bytes` as Write() does, where they lie in a file as `in_file` says.
  Status Accept(std::string_view bytes, const InFile& in_file);
  // Copies `bytes` into chunks, taking a new chunk when the current one is full.
  void Copy(std::string_view bytes);
  // The lent block that holds all of `bytes`; null when none does.
  const char* LentBlockOf(std::string_view bytes) const;
  // Takes free memory of `capacity` bytes from `pool` (at most `most` of them), waiting while none
  // is free. Called with `lock` held.
  char* Take(std::vector<Memory>& pool, std::size_t most, std::size_t capacity,
             std::unique_lock<std::mutex>& lock);
  void Hand();  // queues the batch gathered so far for the thread
  // Ends the thread, writing what is queued when `write_rest`; nothing once it has ended.
  void Finish(bool write_rest);
  void Run();
  // Marks memory of either pool free, or releases the view it begins; called with the mutex held.
  void Free(const char* memory);

  std::unique_ptr<OutputFile> inner_;
  // Of the converting thread only:
  Batch batch_;                         // what is gathered and not yet handed
  const char* last_memory_ = nullptr;   // the memory the batch's last range lies in
  std::vector<std::string_view> lent_;  // the blocks lent now, whole
  char* chunk_ = nullptr;               // the chunk being filled, and how much of it is
  std::size_t chunk_used_ = 0;
  // Shared with the thread, under `mutex_`:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Batch> queue_;   // batches to write, oldest first
  std::vector<Batch> spare_;  // written batches, kept for their vectors
  std::vector<Memory> blocks_;
  std::vector<Memory> chunks_;
  std::vector<LentView> views_;      // lent, waiting to be written from, or to be released
  Status failure_;                   // the first failure of `inner`
  std::atomic<bool> failed_{false};  // set once `failure_` is
  bool ending_ = false;
  bool dropping_ = false;
  bool finished_ = false;
  std::thread writer_;
};

}  // namespace zandrel
