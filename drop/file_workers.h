#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "drop/drop_gate.h"
#include "engine/convert_file.h"
#include "platform/file_system.h"

namespace zandrel {

// The workers a folder mirror uses when nothing else is said: one per core, at most 8.
int DefaultJobs();

// The workers to start of `asked` on `cores` cores where `runnable` threads (the caller among
// them) want a core now (0: unknown): no more than the cores left free, since more would only
// take turns with what runs there already (a worker put off while it holds a lock stalls the
// rest), yet 2 at least of 2 or more asked, so that files go on beside the walk and beside a
// worker that waits. `asked` itself when the load is unknown; 1 stays 1.
int WorkersForLoad(int asked, int cores, int runnable);

// The threads of the whole system that want a core now (the running count of /proc/loadavg,
// this one among them); 0 where the system does not tell.
int RunnableThreads();

// A file of a folder mirror converted or copied by a worker ahead of its turn in the walk.
struct FileJob {
  enum class Kind { kConvert, kCopy };
  Kind kind = Kind::kConvert;
  std::string source;
  std::string destination;
  // The folder it writes into, as its walk numbers folders: files made in one folder at once
  // wait on each other in the system, so a worker takes a job of a folder no other is writing
  // into first.
  std::uint64_t folder = 0;
  // Set once the job is done (read only after FileWorkers::Wait):
  ConvertResult converted;       // kConvert: what the conversion gave
  Status copy_status;            // kCopy: what the copy gave
  bool asked = false;            // the conversion wanted the user: its output must be redone
  bool cancelled = false;        // the fixed answer cancelled it: taken in as it is, a stop
  std::optional<PathInfo> made;  // the output as the worker found it once written, if it was
  bool ran = false;              // false when the job was dropped before it started
  bool done = false;             // guarded by the workers' lock
};

// Threads that run FileJobs through one file system, in the order given. A conversion runs
// without the user: a question gets the host's fixed answer when it has one (see
// DropEvents::FixedAnswer), else a cancel and the job is marked `asked`; a notice marks it too.
class FileWorkers {
 public:
  // Starts up to `count` threads (at least 1 asked) converting with the replacement `to` for
  // `from`, text neither UTF-16 nor UTF-8 read as `legacy` says, FROM's title form as `title`
  // says; fewer when the cores busy at the start leave fewer free (WorkersForLoad), or when the
  // descriptors the process may have open fit fewer beside the walk (down to 1,
  // DescriptorBudget), maybe none when the system starts no more (see Threads). While
  // `gate` (may be null) is held, no thread begins a job. `answer`: the fixed answer, if any.
  FileWorkers(FileSystem& fs, int count, std::string_view to, std::string_view from,
              const LegacyText& legacy = {}, TitleCase title = TitleCase::kVariant,
              DropGate* gate = nullptr, std::optional<PromptChoice> answer = std::nullopt);
  FileWorkers(const FileWorkers&) = delete;
  FileWorkers& operator=(const FileWorkers&) = delete;
  // Drops the jobs not started, waits for the running ones and ends the threads.
  ~FileWorkers();

  // Queues `job`; it must stay alive until Wait() returned for it.
  void Submit(std::shared_ptr<FileJob> job);
  // True when `job` is done (or dropped).
  bool Done(const FileJob& job);
  // Blocks until `job` is done (or dropped).
  void Wait(const FileJob& job);
  // Drops every job not started yet; each is then done with `ran` false.
  void DropQueued();
  // The threads started: with none, a job submitted is never run.
  int Threads() const { return static_cast<int>(threads_.size()); }

 private:
  void End();  // drops the jobs not started and joins the threads
  void Work();
  void Run(FileJob& job);

  FileSystem& fs_;
  std::string_view to_, from_;
  LegacyText legacy_;
  TitleCase title_;
  DropGate* gate_;
  std::optional<PromptChoice> answer_;
  std::mutex mutex_;
  std::condition_variable queued_;    // jobs were queued or are awaited, or the threads must end
  std::condition_variable finished_;  // the awaited job is done, or jobs were dropped
  std::deque<std::shared_ptr<FileJob>> queue_;
  std::vector<std::uint64_t> writing_;        // the folders of the jobs running
  const FileJob* awaited_ = nullptr;          // the job Wait blocks on, if any
  int idle_ = 0;                              // the threads waiting for a job
  static constexpr std::size_t kWakeFor = 8;  // jobs queued that wake a sleeping thread
  std::vector<std::thread> threads_;
  bool ending_ = false;
};

}  // namespace zandrel
