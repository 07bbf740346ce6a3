#include "drop/file_workers.h"

#include <algorithm>
#include <system_error>

namespace zandrel {
namespace {

// The user as a worker sees it: never there. A question cancels the file, and any exchange at
// all marks the job for the committer to redo with the real user.
class AbsentUser final : public UserDialogs {
 public:
  void ShowVariantSite(const VariantSite&) override { asked = true; }
  std::optional<PromptChoice> VariantPrompt(std::string_view) override {
    asked = true;
    return PromptChoice::kCancel;
  }
  void Notice(std::string_view) override { asked = true; }
  bool asked = false;
};

}  // namespace

int DefaultJobs() {
#ifdef _WIN32
  return 1;
#else
  const unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(cores, 1u, 8u));
#endif
}

FileWorkers::FileWorkers(FileSystem& fs, int count, std::string_view to, std::string_view from,
                         DropGate* gate)
    : fs_(fs), to_(to), from_(from), gate_(gate) {
  threads_.reserve(static_cast<std::size_t>(std::max(count, 1)));
  try {
    for (int i = 0; i < std::max(count, 1); ++i) threads_.emplace_back([this] { Work(); });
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
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(job));
  }
  queued_.notify_one();
}

bool FileWorkers::Done(const FileJob& job) {
  const std::lock_guard<std::mutex> lock(mutex_);
  return job.done;
}

void FileWorkers::Wait(const FileJob& job) {
  std::unique_lock<std::mutex> lock(mutex_);
  finished_.wait(lock, [&job] { return job.done; });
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
      std::unique_lock<std::mutex> lock(mutex_);
      queued_.wait(lock, [this] { return ending_ || !queue_.empty(); });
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
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      job->done = true;
      writing_.erase(std::find(writing_.begin(), writing_.end(), job->folder));
    }
    finished_.notify_all();
  }
}

void FileWorkers::Run(FileJob& job) {
  job.ran = true;
  if (job.kind == FileJob::Kind::kCopy) {
    job.copied = fs_.CopyFile(job.source, job.destination);
    return;
  }
  AbsentUser user;
  job.converted =
      ConvertFileContentsInto(EngineContext{fs_, user}, job.destination, job.source, to_, from_);
  job.asked = user.asked;
}

}  // namespace zandrel
