#pragma once

// The ordered commit of a folder batch. Invariant: what the walk tells the host, and the counts
// it keeps, are held back per entry (Pending) and committed in walk order on the drop's thread,
// an entry only once every entry before it is committed; so host calls never come from a worker,
// and a batch with workers tells the host what a batch of one file at a time tells it, in the
// same order. Files the workers made ahead of their turn are taken back when an entry before
// them stops the batch or must be redone alone.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "drop/drop_options.h"
#include "drop/file_workers.h"
#include "drop/pending.h"
#include "drop/walk_flow.h"
#include "drop/walk_record.h"
#include "engine/convert_file.h"
#include "platform/file_system.h"

namespace zandrel {

// What a call of the walk's own gave, made again alone when it found too many files open beside
// the files pending; `flow` is not kGoOn when the batch stopped at one of those instead, and
// `value` is then the first attempt's.
template <typename T>
struct Attempt {
  T value;
  WalkFlow flow = WalkFlow::kGoOn;
};

// Commits the entries of a walk in walk order, the files of fresh mirror folders converted or
// copied ahead by FileWorkers, and takes back what was made ahead when the batch stops.
class InTurnCommit {
 public:
  // Converts with `engine`, the replacement `to` for `from`, what the workers hand back or must
  // be redone here; `stop_requested` (may be null), once set, stops the batch before an entry.
  InTurnCommit(FileSystem& fs, Pending& pending, WalkRecord& record, const EngineContext& engine,
               std::string_view to, std::string_view from, const std::atomic<bool>* stop_requested)
      : fs_(fs),
        pending_(pending),
        record_(record),
        engine_(engine),
        to_(to),
        from_(from),
        stop_requested_(stop_requested) {}

  // Starts the workers of `options` (jobs, legacy text, title case) with `gate` and the host's
  // fixed `answer`; none when the system starts no thread, and the walk goes one file at a time.
  void StartWorkers(const DropOptions& options, DropGate* gate, std::optional<PromptChoice> answer);
  // True when files are handed to workers.
  bool HandsOut() const { return workers_.has_value(); }
  // True when the drop was asked to stop.
  bool StopRequested() const {
    return stop_requested_ != nullptr && stop_requested_->load(std::memory_order_relaxed);
  }

  // Gives the file `path` to a worker, to be converted or copied into `new_path` (in the folder
  // numbered `folder`, which this batch created) ahead of its turn.
  void Hand(FileJob::Kind kind, const std::string& path, const std::string& new_path,
            std::uint64_t folder);
  // Commits the pending entries whose files are done, and more, waiting, while more than the
  // window are pending; not kGoOn when the batch stopped at one of them.
  WalkFlow CommitReady();
  // Commits every pending entry; not kGoOn when the batch stopped at one of them.
  WalkFlow Drain();
  // Takes back everything the pending entries made ahead of their turn: the files the workers
  // wrote, then the folders, last made first. What stays is listed as created by this batch,
  // for the user to remove. Nothing remains pending.
  void Undo();

  // Makes `call` (giving a Status or a StatusOr), and once more alone, after committing every
  // entry pending, when it found too many files open while entries were pending (the workers'
  // files may be why it failed).
  template <typename Call>
  auto Alone(Call call) -> Attempt<decltype(call())> {
    auto value = call();
    if (StatusOf(value).code() != FsCode::kTooManyOpen || pending_.steps.empty()) {
      return {std::move(value)};
    }
    if (const WalkFlow flow = Drain(); flow != WalkFlow::kGoOn) return {std::move(value), flow};
    return {call()};
  }

 private:
  static const Status& StatusOf(const Status& status) { return status; }
  template <typename T>
  static const Status& StatusOf(const StatusOr<T>& value) {
    return value.status();
  }

  // Commits the first pending entry at its turn: the stop request is heard first, as before
  // every entry, then what it told the host, then its file. Not kGoOn when the batch stopped
  // there, every entry after it undone.
  WalkFlow CommitFront();
  // Takes in what a worker made of a file, or redoes it here when the user is wanted. A failure
  // may come of the files written ahead of it (a disk they filled, say): those are taken back,
  // the file is redone here alone, and they are handed out again after it.
  WalkFlow CommitFile(FileJob& job);
  // Does the file of `job` here, into its mirror: not kGoOn when it stopped the batch.
  WalkFlow Redo(const FileJob& job);
  // Removes the files the workers wrote for the pending entries, after dropping the jobs not
  // started; each job is then as if never run. Returns what could not be removed.
  std::vector<std::string> TakeBackOutputs();
  // Queues the pending entries' files for the workers again, in walk order.
  void HandOutAgain();

  FileSystem& fs_;
  Pending& pending_;
  WalkRecord& record_;
  const EngineContext& engine_;
  std::string_view to_, from_;
  const std::atomic<bool>* stop_requested_;
  std::optional<FileWorkers> workers_;  // only while the mirror is this batch's own
  std::size_t window_ = 0;              // entries pending at most before the walk waits
};

}  // namespace zandrel
