#include "drop/file_workers.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>

#include "drop/messages.h"
#include "platform/brief_lock.h"
#include "platform/descriptor_budget.h"
#include "platform/forwarding_file_system.h"

namespace zandrel {
namespace {

// The user as a worker sees it: never there. With a fixed answer a question gets it, its site
// unseen, as the host would answer it; otherwise a question cancels the file, and any exchange
// at all marks the job for the committer to redo with the real user, as a notice always does.
class AbsentUser final : public UserDialogs {
 public:
  explicit AbsentUser(std::optional<PromptChoice> answer) : answer_(answer) {}
  void ShowVariantSite(const VariantSite&) override {
    if (!answer_) asked = true;
  }
  std::optional<PromptChoice> VariantPrompt(std::string_view) override {
    if (!answer_) {
      asked = true;
      return PromptChoice::kCancel;
    }
    if (*answer_ == PromptChoice::kCancel) cancelled = true;
    return answer_;
  }
  void Notice(std::string_view) override { asked = true; }
  bool asked = false;
  bool cancelled = false;

 private:
  std::optional<PromptChoice> answer_;
};

// The file system a conversion runs on, which keeps what its last output to the destination
// told of itself once closed (OutputFile::Made), so that the worker asks no query of it after.
class MadeWatch final : public ForwardingFileSystem {
  class Watched final : public OutputFile {
   public:
    Watched(std::unique_ptr<OutputFile> out, std::optional<PathInfo>& made)
        : out_(std::move(out)), made_(made) {}
    Status Write(std::string_view bytes) override { return out_->Write(bytes); }
    Status WriteRanges(std::span<const std::string_view> ranges) override {
      return out_->WriteRanges(ranges);
    }
    Status WriteFromFile(std::string_view bytes, const CopySource& source,
                         std::uint64_t offset) override {
      return out_->WriteFromFile(bytes, source, offset);
    }
    void Reserve(std::uint64_t size) override { out_->Reserve(size); }
    Status Close() override {
      Status closed = out_->Close();
      made_ = out_->Made();
      return closed;
    }
    void Abandon() override { out_->Abandon(); }
    bool Replaces() const override { return out_->Replaces(); }
    std::optional<PathInfo> Made() const override { return out_->Made(); }

   private:
    std::unique_ptr<OutputFile> out_;
    std::optional<PathInfo>& made_;
  };

 public:
  MadeWatch(FileSystem& fs, const std::string& destination)
      : ForwardingFileSystem(fs), destination_(destination) {}
  StatusOr<std::unique_ptr<OutputFile>> OpenWrite(const std::string& path,
                                                  unsigned permissions) override {
    StatusOr<std::unique_ptr<OutputFile>> out = target().OpenWrite(path, permissions);
    if (!out || path != destination_) return out;
    made_.reset();
    return std::unique_ptr<OutputFile>(std::make_unique<Watched>(std::move(*out), made_));
  }
  Status Remove(const std::string& path) override {
    if (path == destination_) made_.reset();
    return target().Remove(path);
  }
  Status CopyFile(const std::string& source, const std::string& destination) override {
    if (destination == destination_) made_.reset();
    return target().CopyFile(source, destination);
  }
  // The destination as its last output left it, else as a query finds it now.
  std::optional<PathInfo> Made() { return made_ ? made_ : target().QueryEntry(destination_); }

 private:
  const std::string& destination_;
  std::optional<PathInfo> made_;
};

// `mutex` locked, briefly held by each worker twice a file (LockBriefly).
std::unique_lock<std::mutex> Take(std::mutex& mutex) {
  LockBriefly(mutex);
  return std::unique_lock<std::mutex>(mutex, std::adopt_lock);
}

}  // namespace

int WorkersForLoad(int asked, int cores, int runnable) {
  if (asked <= 2 || cores <= 0 || runnable <= 0) return asked;
  const int free = cores - (runnable - 1);  // the caller's own core is free for a worker
  return std::clamp(free, 2, asked);
}

int RunnableThreads() {
  std::ifstream loadavg("/proc/loadavg");
  double minute = 0, five = 0, fifteen = 0;
  int running = 0;
  char slash = 0;
  if (!(loadavg >> minute >> five >> fifteen >> running >> slash) || slash != '/') return 0;
  return running;
}

int DefaultJobs() {
  const unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(cores, 1u, 8u));
}

FileWorkers::FileWorkers(FileSystem& fs, int count, std::string_view to, std::string_view from,
                         const LegacyText& legacy, TitleCase title, DropGate* gate,
                         std::optional<PromptChoice> answer)
    : fs_(fs), to_(to), from_(from), legacy_(legacy), title_(title), gate_(gate), answer_(answer) {
  // Read once, as the batch starts: a batch takes a second or so, the load changes little.
  const unsigned cores = std::thread::hardware_concurrency();
  count = WorkersForLoad(count, static_cast<int>(cores), RunnableThreads());
  count = BudgetOf(OpenFileLimit(), count).workers;
  threads_.reserve(static_cast<std::size_t>(count));
  try {
    for (int i = 0; i < count; ++i) threads_.emplace_back([this] { Work(); });
  } catch (const std::system_error&) {
    // The system starts no more threads (a process limit): the ones started do the work.
  } catch (...) {
    End();
    throw;
  }
}

FileWorkers::~FileWorkers() { End(); }

void FileWorkers::End() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  DropQueued();
  queued_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
}

void FileWorkers::Submit(std::shared_ptr<FileJob> job) {
  bool wake = false;
  {
    const std::unique_lock<std::mutex> lock = Take(mutex_);
    queue_.push_back(std::move(job));
    // One worker always runs while jobs are queued; another is woken only for more jobs than
    // the running ones take in a batch each, not for each job: a file takes less time than
    // waking a thread. Wait() wakes them all for its job.
    const std::size_t running = threads_.size() - static_cast<std::size_t>(idle_);
    wake = idle_ > 0 && queue_.size() > kWakeFor * running;
  }
  if (wake) queued_.notify_one();
}

bool FileWorkers::Done(const FileJob& job) {
  const std::unique_lock<std::mutex> lock = Take(mutex_);
  return job.done;
}

void FileWorkers::Wait(const FileJob& job) {
  std::unique_lock<std::mutex> lock = Take(mutex_);
  if (job.done) return;
  if (idle_ > 0 && !queue_.empty()) queued_.notify_all();  // the jobs queued short of a batch
  // Only the end of this job wakes the waiter, not that of every job finished before it.
  awaited_ = &job;
  finished_.wait(lock, [&job] { return job.done; });
  awaited_ = nullptr;
}

void FileWorkers::DropQueued() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (const std::shared_ptr<FileJob>& job : queue_) job->done = true;
    queue_.clear();
  }
  finished_.notify_all();
}

void FileWorkers::Work() {
  for (;;) {
    if (gate_ != nullptr) gate_->Pass();
    std::shared_ptr<FileJob> job;
    {
      std::unique_lock<std::mutex> lock = Take(mutex_);
      ++idle_;
      queued_.wait(lock, [this] { return ending_ || !queue_.empty(); });
      --idle_;
      if (queue_.empty()) return;
      if (gate_ != nullptr && gate_->Held()) continue;  // held meanwhile: no job is begun
      // The first job whose folder nobody writes into, else the first: the front, which the
      // committer waits for, goes as soon as its folder is free.
      auto next = std::find_if(queue_.begin(), queue_.end(), [this](const auto& queued) {
        return std::find(writing_.begin(), writing_.end(), queued->folder) == writing_.end();
      });
      if (next == queue_.end()) next = queue_.begin();
      job = std::move(*next);
      queue_.erase(next);
      writing_.push_back(job->folder);
    }
    Run(*job);
    bool awaited = false;
    {
      const std::unique_lock<std::mutex> lock = Take(mutex_);
      job->done = true;
      awaited = awaited_ == job.get();
      writing_.erase(std::find(writing_.begin(), writing_.end(), job->folder));
    }
    if (awaited) finished_.notify_all();
  }
}

void FileWorkers::Run(FileJob& job) {
  job.ran = true;
  try {
    if (job.kind == FileJob::Kind::kCopy) {
      job.copy_status = fs_.CopyFile(job.source, job.destination);
      // Its identity and size, asked here rather than by the drop's thread as it takes it in.
      if (job.copy_status.ok()) job.made = fs_.QueryEntry(job.destination);
      return;
    }
    AbsentUser user(answer_);
    MadeWatch watch(fs_, job.destination);
    job.converted = ConvertFileContentsInto(EngineContext{watch, user, {}, legacy_, title_},
                                            job.destination, job.source, to_, from_);
    job.asked = user.asked;
    job.cancelled =
        user.cancelled && !user.asked && job.converted.result == -1 && job.converted.failure.ok();
    if (!job.asked && job.converted.result >= 0) job.made = watch.Made();
  } catch (const std::bad_alloc&) {
    // A failed job, which the committer redoes on the drop's thread, where memory that runs out
    // again ends the batch.
    Status failure(FsAction::kConvert, FsCode::kSystem, job.source,
                   std::string(drop_text::kOutOfMemory));
    if (job.kind == FileJob::Kind::kCopy) {
      job.copy_status = std::move(failure);
    } else {
      job.converted = ConvertResult{-1, std::move(failure), std::nullopt, std::nullopt};
    }
  }
}

}  // namespace zandrel
