// The folder mirror with workers where the system runs short or refuses to take back a file: the
// batch must end where one file at a time ends, and leave nothing it does not list.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "drop/drop_files.h"
#include "platform/default_platform.h"
#include "platform/forwarding_file_system.h"
#include "tests/support/temp_dir.h"

namespace zandrel {
namespace {

using testing::TempDir;
using testing::WriteFile;

// A disk with room for `room` bytes of outputs (what is removed is room again), which can also
// refuse to remove files. A worker opening `gate` waits until the output of `last` is done with,
// so that every other file is written before it.
class SmallDisk final : public ForwardingFileSystem {
 public:
  explicit SmallDisk(FileSystem& inner) : ForwardingFileSystem(inner) {}
  std::size_t room = static_cast<std::size_t>(-1);
  bool removes_fail = false;
  std::string gate, last;

  StatusOr<std::unique_ptr<OutputFile>> OpenWrite(const std::string& path,
                                                  unsigned permissions) override {
    if (path == gate && std::this_thread::get_id() != main_) {
      std::unique_lock<std::mutex> lock(mutex_);
      released_.wait(lock, [this] { return last_done_; });
    }
    auto file = target().OpenWrite(path, permissions);
    if (!file) {
      if (path == last) Release();
      return file.status();
    }
    return std::unique_ptr<OutputFile>(
        std::make_unique<Output>(*this, std::move(file.value()), path));
  }
  Status Remove(const std::string& path) override {
    if (removes_fail) return Status(FsAction::kRemove, FsCode::kSystem, path, "refused");
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      used_ -= charged_[path];
      charged_.erase(path);
    }
    return target().Remove(path);
  }

 private:
  class Output final : public OutputFile {
   public:
    Output(SmallDisk& disk, std::unique_ptr<OutputFile> inner, std::string path)
        : disk_(disk), inner_(std::move(inner)), path_(std::move(path)) {}
    ~Output() override {
      if (path_ == disk_.last) disk_.Release();
    }
    Status Write(std::string_view bytes) override {
      if (status_.ok() && !disk_.Charge(path_, bytes.size())) {
        status_ = Status(FsAction::kWrite, FsCode::kSystem, path_, "No space left on device");
      }
      if (status_.ok()) status_ = inner_->Write(bytes);
      return status_;
    }
    Status Close() override {
      if (!status_.ok()) {
        inner_->Abandon();
        return status_;
      }
      return inner_->Close();
    }
    void Abandon() override { inner_->Abandon(); }
    bool Replaces() const override { return inner_->Replaces(); }

   private:
    SmallDisk& disk_;
    std::unique_ptr<OutputFile> inner_;
    std::string path_;
    Status status_;
  };

  bool Charge(const std::string& path, std::size_t bytes) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (used_ + bytes > room) return false;
    used_ += bytes;
    charged_[path] += bytes;
    return true;
  }
  void Release() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      last_done_ = true;
    }
    released_.notify_all();
  }

  std::thread::id main_ = std::this_thread::get_id();
  std::mutex mutex_;
  std::condition_variable released_;
  bool last_done_ = false;
  std::size_t used_ = 0;
  std::map<std::string, std::size_t> charged_;
};

// A window that notes the failures and asks for a stop once `stop_at` folders and files are made.
class StoppingHost final : public DropHost {
 public:
  StoppingHost(std::atomic<bool>& stop, int stop_at) : stop_(stop), stop_at_(stop_at) {}
  void ReadFields(DropFields& fields) override {
    fields.from = "Foo";
    fields.to = "Bar";
  }
  void AppendLog(std::string_view) override {}
  std::optional<PromptChoice> VariantPrompt(std::string_view) override {
    return PromptChoice::kReplaceAll;
  }
  void Notice(std::string_view) override {}
  void Progress(const BatchProgress& progress) override {
    if (progress.created == stop_at_) stop_.store(true);
  }
  void ReportFailure(const Status& failure) override { failures.push_back(failure.ToString()); }
  std::vector<std::string> failures;

 private:
  std::atomic<bool>& stop_;
  int stop_at_;
};

struct MirrorRun {
  DropOutcome outcome;
  std::vector<std::string> failures;
  std::vector<std::string> tree;     // the mirror's files, below it
  std::vector<std::string> created;  // the files and folders the outcome lists, below the mirror
};

// Ten files of 100 bytes, a.cpp to j.cpp, mirrored from `dir`/FooApp with `jobs` workers.
MirrorRun Mirror(const TempDir& dir, int jobs, std::size_t room, bool removes_fail, int stop_at) {
  for (char c = 'a'; c <= 'j'; ++c) {
    WriteFile(dir / (std::string("FooApp/") + c + ".cpp"), "Foo" + std::string(96, c) + "\n");
  }
  const std::string mirror = dir / "BarApp";
  const std::unique_ptr<FileSystem> system = DefaultFileSystem();
  SmallDisk disk(*system);
  disk.room = room;
  disk.removes_fail = removes_fail;
  disk.gate = dir / "BarApp/a.cpp";
  disk.last = dir / "BarApp/j.cpp";
  std::atomic<bool> stop{false};
  StoppingHost host(stop, stop_at);
  FileTypeTable table;
  SetDefaultFileTypes(table);
  const FileTypeSnapshot snapshot = TakeSnapshot(table);
  DropOptions options;
  options.jobs = jobs;
  DropFields fields;
  const std::vector<std::string> paths = {dir / "FooApp"};
  MirrorRun run;
  run.outcome = OnDropFiles(DropContext{disk, host, snapshot, &options, &stop}, fields, paths);
  run.failures = host.failures;
  if (std::filesystem::exists(mirror)) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(mirror)) {
      run.tree.push_back(std::filesystem::relative(entry.path(), mirror).string());
    }
  }
  std::sort(run.tree.begin(), run.tree.end());
  for (const CreatedEntry& entry : run.outcome.created) {
    if (entry.path.size() > mirror.size())
      run.created.push_back(entry.path.substr(mirror.size() + 1));
  }
  std::sort(run.created.begin(), run.created.end());
  std::filesystem::remove_all(mirror);
  return run;
}

// A disk that fills: the batch stops at the file one file at a time stops at, with its failure,
// though the files after it, written ahead by the workers, took the room it needed.
TEST(FileWorkersFaults, ADiskThatFillsStopsAtTheFileOneAtATimeStopsAt) {
  TempDir dir;
  const MirrorRun serial = Mirror(dir, 1, 250, false, -1);
  ASSERT_EQ(serial.outcome.end, DropEnd::kFailed);
  ASSERT_EQ(serial.failures.size(), 1u);
  EXPECT_NE(serial.failures[0].find(dir / "BarApp/c.cpp"), std::string::npos) << serial.failures[0];
  const MirrorRun parallel = Mirror(dir, 8, 250, false, -1);
  EXPECT_EQ(parallel.outcome.end, serial.outcome.end);
  EXPECT_EQ(parallel.failures, serial.failures);
  EXPECT_EQ(parallel.outcome.converted, serial.outcome.converted);
  EXPECT_EQ(parallel.tree, serial.tree);
  EXPECT_EQ(parallel.created, serial.created);
}

// A stop after the first file, where the files written ahead cannot be taken back: whatever
// stays in the mirror is among what the batch says it created, to be removed by the user.
TEST(FileWorkersFaults, WhatAStopCannotTakeBackIsListedAsCreated) {
  for (const int jobs : {1, 8}) {
    SCOPED_TRACE("jobs " + std::to_string(jobs));
    TempDir dir;
    const MirrorRun run = Mirror(dir, jobs, static_cast<std::size_t>(-1), true, 2);
    EXPECT_EQ(run.outcome.end, DropEnd::kCancelled);
    EXPECT_EQ(run.outcome.converted, 1);
    EXPECT_EQ(run.created, run.tree);
  }
}

// A system short of descriptors while the workers hold outputs open: the walk's own call on
// `refused` fails as the system would fail it then. With `workers` set, that call waits until a
// worker holds an output, and the outputs stay open until it was refused.
class ScarceDescriptors final : public ForwardingFileSystem {
 public:
  ScarceDescriptors(FileSystem& inner, std::string refused, bool workers)
      : ForwardingFileSystem(inner), refused_(std::move(refused)), workers_(workers) {}

  StatusOr<std::unique_ptr<OutputFile>> OpenWrite(const std::string& path,
                                                  unsigned permissions) override {
    auto file = target().OpenWrite(path, permissions);
    if (!file || std::this_thread::get_id() == main_) return file;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      ++open_;
    }
    changed_.notify_all();
    return std::unique_ptr<OutputFile>(std::make_unique<Held>(*this, std::move(file.value())));
  }
  Status CreateFolder(const std::string& path, unsigned permissions) override {
    if (Refuse(path)) return Status(FsAction::kCreateFolder, FsCode::kTooManyOpen, path, kReason);
    return target().CreateFolder(path, permissions);
  }
  StatusOr<std::vector<FolderEntry>> ListFolder(const std::string& path) override {
    if (Refuse(path)) return Status(FsAction::kList, FsCode::kTooManyOpen, path, kReason);
    return target().ListFolder(path);
  }

 private:
  static constexpr const char* kReason = "Too many open files";

  // A worker's output, open until it is closed or given up.
  class Held final : public OutputFile {
   public:
    Held(ScarceDescriptors& system, std::unique_ptr<OutputFile> inner)
        : system_(system), inner_(std::move(inner)) {}
    ~Held() override { Let(); }
    Status Write(std::string_view bytes) override { return inner_->Write(bytes); }
    Status Close() override {
      Status closed = inner_->Close();
      Let();
      return closed;
    }
    void Abandon() override {
      inner_->Abandon();
      Let();
    }
    bool Replaces() const override { return inner_->Replaces(); }

   private:
    void Let() {
      if (let_) return;
      let_ = true;
      std::unique_lock<std::mutex> lock(system_.mutex_);
      system_.changed_.wait(lock, [this] { return system_.refusals_ > 0 || !system_.workers_; });
      --system_.open_;
    }
    ScarceDescriptors& system_;
    std::unique_ptr<OutputFile> inner_;
    bool let_ = false;
  };

  // True when the walk's call on `path` must fail now: a worker holds an output open.
  bool Refuse(const std::string& path) {
    if (path != refused_ || std::this_thread::get_id() != main_) return false;
    std::unique_lock<std::mutex> lock(mutex_);
    if (workers_ && refusals_ == 0) changed_.wait(lock, [this] { return open_ > 0; });
    if (open_ == 0) return false;
    ++refusals_;
    lock.unlock();
    changed_.notify_all();
    return true;
  }

  std::string refused_;
  bool workers_;
  std::thread::id main_ = std::this_thread::get_id();
  std::mutex mutex_;
  std::condition_variable changed_;
  int open_ = 0;      // outputs the workers hold open
  int refusals_ = 0;  // calls refused
};

// A listing or a folder made by the walk that fails while the workers hold descriptors is made
// again once they are done, as one file at a time makes it.
TEST(FileWorkersFaults, AWalkCallShortOfDescriptorsIsMadeAgainAlone) {
  const struct {
    const char* label;
    const char* refused;  // below the test's folder
  } cases[] = {
      {"a listing", "FooApp/sub"},
      {"a new folder", "BarApp/sub"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    for (const int jobs : {1, 8}) {
      SCOPED_TRACE("jobs " + std::to_string(jobs));
      TempDir dir;
      for (char n = 'a'; n <= 'd'; ++n) {
        WriteFile(dir / (std::string("FooApp/") + n + ".cpp"), "Foo\n");
      }
      WriteFile(dir / "FooApp/sub/e.cpp", "Foo e\n");
      const std::unique_ptr<FileSystem> system = DefaultFileSystem();
      ScarceDescriptors scarce(*system, dir / c.refused, jobs > 1);
      std::atomic<bool> never{false};
      StoppingHost host(never, -1);
      FileTypeTable table;
      SetDefaultFileTypes(table);
      const FileTypeSnapshot snapshot = TakeSnapshot(table);
      DropOptions options;
      options.jobs = jobs;
      DropFields fields;
      const std::vector<std::string> paths = {dir / "FooApp"};
      const DropOutcome outcome =
          OnDropFiles(DropContext{scarce, host, snapshot, &options, nullptr}, fields, paths);
      EXPECT_EQ(outcome.end, DropEnd::kFinished);
      EXPECT_EQ(host.failures, std::vector<std::string>{});
      EXPECT_EQ(outcome.converted, 5);
      EXPECT_EQ(testing::ReadFile(dir / "BarApp/sub/e.cpp"), "Bar e\n");
    }
  }
}

}  // namespace
}  // namespace zandrel
