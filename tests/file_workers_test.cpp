// The folder mirror with workers against the mirror one file at a time: on random trees and
// random answers, every exchange with the host, the log, the outcome and the tree written must
// be the same, byte for byte, and so must a batch stopped or failing in the middle.
#include "drop/file_workers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "drop/drop_files.h"
#include "platform/default_platform.h"
#include "platform/descriptor_budget.h"
#include "platform/forwarding_file_system.h"
#include "tests/support/temp_dir.h"

namespace zandrel {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// A script entry that answers 1 and makes the host answer 1 to the same question, in every file
// after, without asking (a host's memory across files, as zandrel-cli's "A").
constexpr int kAllFiles = 100;

// A host that writes down every exchange of a drop, in order, as one line each.
class TranscriptHost final : public DropHost {
 public:
  TranscriptHost(std::string from, std::string to, std::deque<int> answers,
                 std::atomic<bool>* stop = nullptr, int stop_at = -1,
                 std::optional<PromptChoice> fixed = std::nullopt)
      : from_(std::move(from)),
        to_(std::move(to)),
        answers_(std::move(answers)),
        stop_(stop),
        stop_at_(stop_at),
        fixed_(fixed) {}

  void ReadFields(DropFields& fields) override {
    fields.from = from_;
    fields.to = to_;
  }
  void AppendLog(std::string_view text) override { Say("log " + std::string(text)); }
  void Progress(const BatchProgress& progress) override {
    Say("progress " + std::to_string(progress.created));
    if (progress.created == stop_at_) stop_->store(true);
  }
  void ReportFailure(const Status& failure) override { Say("failure " + failure.ToString()); }
  void Remark(const FileRemark& remark) override { Say("remark " + remark.ToString()); }
  void LeftOut(const std::string& path, LeftOutReason reason, std::string_view detail) override {
    Say("left out " + path + " " + std::to_string(static_cast<int>(reason)) + " " +
        std::string(detail));
  }
  // With a fixed answer, sites and questions leave no line: nothing of them is shown.
  std::optional<PromptChoice> FixedAnswer() const override { return fixed_; }
  bool WantsVariantSites() const override { return !fixed_; }
  void ShowVariantSite(const VariantSite& site) override {
    if (fixed_) return;
    Say("site " + std::string(site.file) + ":" + std::to_string(site.line_number) + ":" +
        std::to_string(site.offset) + " " + std::string(site.variant));
  }
  std::optional<PromptChoice> VariantPrompt(std::string_view question) override {
    if (fixed_) {
      ++fixed_questions;
      return fixed_;
    }
    Say("question " + std::string(question));
    if (remembered_.count(std::string(question))) return PromptChoice::kReplaceAll;
    if (answers_.empty()) return PromptChoice::kCancel;
    const int answer = answers_.front();
    answers_.pop_front();
    if (answer == kAllFiles) {
      remembered_.insert(std::string(question));
      return PromptChoice::kReplaceAll;
    }
    return PromptChoiceOf(answer);
  }
  void Notice(std::string_view text) override { Say("notice " + std::string(text)); }

  std::vector<std::string> transcript;
  int fixed_questions = 0;  // the questions given the fixed answer by this host

 private:
  void Say(std::string line) {
    EXPECT_EQ(std::this_thread::get_id(), thread_) << "the host is called from a worker";
    transcript.push_back(std::move(line));
  }
  std::string from_, to_;
  std::deque<int> answers_;
  std::set<std::string> remembered_;
  std::atomic<bool>* stop_;
  int stop_at_;
  std::optional<PromptChoice> fixed_;
  std::thread::id thread_ = std::this_thread::get_id();
};

// Fails reading the file `path`, and the copy from it, wherever it is read from; notes whether any
// output is opened by a thread other than the one that made it.
class FailingFileSystem final : public ForwardingFileSystem {
 public:
  explicit FailingFileSystem(FileSystem& inner) : ForwardingFileSystem(inner) {}
  std::string failing;  // the source that cannot be read; empty: none

  StatusOr<std::unique_ptr<InputFile>> OpenRead(const std::string& path) override {
    if (path == failing) return Status(FsAction::kRead, FsCode::kSystem, path, "injected");
    return target().OpenRead(path);
  }
  StatusOr<std::unique_ptr<OutputFile>> OpenWrite(const std::string& path,
                                                  unsigned permissions) override {
    Note();
    return target().OpenWrite(path, permissions);
  }
  Status CopyFile(const std::string& source, const std::string& destination) override {
    Note();
    if (source == failing) return Status(FsAction::kRead, FsCode::kSystem, source, "injected");
    return target().CopyFile(source, destination);
  }
  bool written_by_workers() const { return written_by_workers_.load(); }
  // The outputs opened and copies made by the thread that made this file system.
  int written_here() const { return written_here_.load(); }

 private:
  void Note() {
    if (std::this_thread::get_id() != thread_) {
      written_by_workers_.store(true);
    } else {
      ++written_here_;
    }
  }
  std::thread::id thread_ = std::this_thread::get_id();
  std::atomic<bool> written_by_workers_{false};
  std::atomic<int> written_here_{0};
};

// What one drop gave: the host's transcript, the outcome and the mirror's tree.
struct MirrorRun {
  std::vector<std::string> transcript;
  std::string log;
  DropOutcome outcome;
  std::map<std::string, std::string> tree;  // path below the folder -> bytes; folders end in '/'
  bool written_by_workers = false;
  int written_here = 0;     // outputs the drop's own thread wrote
  int fixed_questions = 0;  // questions the host answered with its fixed answer
};

// Every folder and file below `root`, with each file's bytes.
std::map<std::string, std::string> TreeOf(const std::filesystem::path& root) {
  std::map<std::string, std::string> tree;
  if (!std::filesystem::exists(root)) return tree;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string relative = std::filesystem::relative(entry.path(), root).string();
    if (entry.is_directory()) {
      tree[relative + "/"] = "";
    } else {
      tree[relative] = ReadFile(entry.path().string());
    }
  }
  return tree;
}

// What a drop of a folder is given.
struct Request {
  std::deque<int> answers;
  UnlistedRule unlisted = UnlistedRule::kSkip;
  int stop_at = -1;     // the progress count after which the drop is asked to stop; -1: never
  std::string failing;  // a source whose reading fails
  std::optional<PromptChoice> fixed;  // the host's fixed answer; nullopt: `answers` are given
};

// Mirrors `dir`/FooApp into `dir`/BarApp with `jobs` workers, then removes the mirror again.
MirrorRun Mirror(const TempDir& dir, const Request& request, int jobs) {
  const std::unique_ptr<FileSystem> system = DefaultFileSystem();
  FailingFileSystem fs(*system);
  fs.failing = request.failing;
  std::atomic<bool> stop{false};
  TranscriptHost host("Foo", "Bar", request.answers, &stop, request.stop_at, request.fixed);
  FileTypeTable table;
  SetDefaultFileTypes(table);
  const FileTypeSnapshot snapshot = TakeSnapshot(table);
  DropOptions options;
  options.unlisted = request.unlisted;
  options.jobs = jobs;
  DropFields fields;
  const std::vector<std::string> paths = {dir / "FooApp"};
  MirrorRun run;
  run.outcome = OnDropFiles(DropContext{fs, host, snapshot, &options, &stop}, fields, paths);
  run.log = fields.result_log;
  run.transcript = std::move(host.transcript);
  run.tree = TreeOf(dir / "BarApp");
  run.written_by_workers = fs.written_by_workers();
  run.written_here = fs.written_here();
  run.fixed_questions = host.fixed_questions;
  std::filesystem::remove_all(dir / "BarApp");
  return run;
}

// The paths of what a batch created, in order, each marked "/" when a folder, with a file's size.
std::vector<std::string> CreatedOf(const DropOutcome& outcome) {
  std::vector<std::string> created;
  for (const CreatedEntry& entry : outcome.created) {
    created.push_back(entry.path + (entry.folder ? "/" : " " + std::to_string(entry.size)));
  }
  return created;
}

void ExpectSame(const MirrorRun& serial, const MirrorRun& parallel) {
  EXPECT_EQ(parallel.log, serial.log);
  EXPECT_EQ(parallel.transcript, serial.transcript);
  EXPECT_EQ(parallel.outcome.end, serial.outcome.end);
  EXPECT_EQ(parallel.outcome.converted, serial.outcome.converted);
  EXPECT_EQ(parallel.outcome.copied, serial.outcome.copied);
  EXPECT_EQ(parallel.outcome.skipped, serial.outcome.skipped);
  EXPECT_EQ(parallel.outcome.failures, serial.outcome.failures);
  EXPECT_EQ(CreatedOf(parallel.outcome), CreatedOf(serial.outcome));
  EXPECT_EQ(parallel.outcome.partial, serial.outcome.partial);
  EXPECT_EQ(parallel.outcome.partial_created, serial.outcome.partial_created);
  EXPECT_EQ(parallel.tree, serial.tree);
}

// A random project below `dir`/FooApp: names and contents with "Foo" in many case forms (some
// of them asking, some names with two forms that do not convert), binary, UTF-16, unlisted and
// empty files, nested folders.
class RandomTree {
 public:
  // Each folder gets at least `least_files` files.
  explicit RandomTree(unsigned seed, int least_files = 0)
      : random_(seed), least_files_(least_files) {}

  void Write(const TempDir& dir, int depth = 3) { Fill(dir / "FooApp", depth); }

  std::deque<int> Answers() {
    std::deque<int> answers;
    const int count = Pick(60);
    for (int i = 0; i < count; ++i) {
      const int roll = Pick(100);
      answers.push_back(roll < 3 ? 2 : roll < 8 ? kAllFiles : roll < 40 ? 1 : roll < 75 ? 6 : 7);
    }
    return answers;
  }

  UnlistedRule Unlisted() {
    static constexpr UnlistedRule kRules[] = {UnlistedRule::kSkip, UnlistedRule::kCopy,
                                              UnlistedRule::kText};
    return kRules[Pick(3)];
  }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  template <std::size_t N>
  const char* OneOf(const char* const (&items)[N]) {
    return items[Pick(static_cast<int>(N))];
  }

  std::string Name() {
    static const char* const kStems[] = {"Foo", "foo", "FOO", "FooApp", "main", "fOo", "Bar", "x"};
    std::string name = OneOf(kStems);
    if (Pick(4) == 0) name += OneOf(kStems);
    return name + "_" + std::to_string(serial_++);
  }

  std::string Text() {
    static const char* const kLines[] = {"Foo",
                                         "foo",
                                         "FOO",
                                         "FoO bar",
                                         "fOO",
                                         "plain",
                                         "FooFoo foo",
                                         "",
                                         "#include \"FooApp.h\"",
                                         "int FooValue = FOO_MAX;"};
    std::string text;
    const int lines = Pick(12);
    const char* end = Pick(2) == 0 ? "\n" : "\r\n";
    for (int i = 0; i < lines; ++i) {
      text += OneOf(kLines);
      if (Pick(3) == 0) text += OneOf(kLines);
      text += end;
    }
    return text;
  }

  void Fill(const std::string& folder, int depth) {
    testing::MakeFolders(folder);
    static const char* const kExtensions[] = {".cpp", ".h", ".txt", ".ico",
                                              ".xyz", "",   ".rc",  ".bin"};
    const int files = least_files_ + Pick(9);
    for (int i = 0; i < files; ++i) {
      const std::string extension = OneOf(kExtensions);
      const std::string path = folder + testing::Separator() + Name() + extension;
      std::string bytes;
      switch (Pick(6)) {
        case 0:
          bytes = std::string("\0\0\1\0Foo", 7) + Text();
          break;
        case 1: {  // UTF-16, little-endian, with its mark
          bytes = "\xFF\xFE";
          for (const char c : Text()) bytes += std::string{c, '\0'};
          break;
        }
        case 2:
          break;  // empty
        default:
          bytes = Text();
      }
      WriteFile(path, bytes);
    }
    if (depth == 0) return;
    const int folders = Pick(4);
    for (int i = 0; i < folders; ++i) Fill(folder + testing::Separator() + Name(), depth - 1);
  }

  std::mt19937 random_;
  int least_files_;
  int serial_ = 0;
};

TEST(FileWorkers, RandomTreesGiveWhatOneFileAtATimeGives) {
  int with_questions = 0;
  int stopped = 0;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    TempDir dir;
    RandomTree random(seed);
    random.Write(dir);
    Request request;
    request.answers = random.Answers();
    request.unlisted = random.Unlisted();
    const std::map<std::string, std::string> sources = TreeOf(dir / "FooApp");
    const MirrorRun serial = Mirror(dir, request, 1);
    for (const int jobs : {2, 8}) {
      SCOPED_TRACE("jobs " + std::to_string(jobs));
      const MirrorRun parallel = Mirror(dir, request, jobs);
      ExpectSame(serial, parallel);
      // A file committed was first given to a worker (and redone only when it asked).
      if (serial.outcome.converted + serial.outcome.copied > 0) {
        EXPECT_TRUE(parallel.written_by_workers);
      }
    }
    EXPECT_EQ(TreeOf(dir / "FooApp"), sources);
    with_questions +=
        std::any_of(serial.transcript.begin(), serial.transcript.end(),
                    [](const std::string& line) { return line.starts_with("question"); });
    stopped += serial.outcome.end != DropEnd::kFinished;
  }
  // The trees ask questions and end both ways, or the comparison proves little.
  EXPECT_GT(with_questions, 20);
  EXPECT_GT(stopped, 3);
  EXPECT_LT(stopped, 37);
}

// With a fixed answer (zandrel-cli's --answer other than ask) the workers answer the questions
// themselves: the drop gives what one file at a time gives, and its own thread redoes nothing.
TEST(FileWorkers, AFixedAnswerIsAppliedByTheWorkers) {
  const struct {
    PromptChoice answer;
    bool stops;  // a question ends the batch
  } kCases[] = {
      {PromptChoice::kConvert, false},
      {PromptChoice::kSkip, false},
      {PromptChoice::kCancel, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE("answer " + std::to_string(static_cast<int>(c.answer)));
    int asked = 0;
    for (unsigned seed = 1; seed <= 12; ++seed) {
      SCOPED_TRACE("seed " + std::to_string(seed));
      TempDir dir;
      RandomTree random(seed);
      random.Write(dir);
      Request request;
      request.unlisted = random.Unlisted();
      request.fixed = c.answer;
      const MirrorRun serial = Mirror(dir, request, 1);
      const MirrorRun parallel = Mirror(dir, request, 8);
      ExpectSame(serial, parallel);
      EXPECT_EQ(parallel.written_here, 0) << "a file was redone by the drop's thread";
      if (serial.fixed_questions > 0) {
        ++asked;
        EXPECT_EQ(serial.outcome.end != DropEnd::kFinished, c.stops);
      }
    }
    EXPECT_GT(asked, 6);  // most trees hold variants, or the comparison proves little
  }
}

// A stop asked for after the n-th folder or file leaves exactly what one file at a time leaves:
// a prefix of the full mirror, nothing more, nothing of it lost.
TEST(FileWorkers, AStopInTheMiddleLeavesThePrefixOfTheWalk) {
  TempDir dir;
  RandomTree random(7, 6);
  random.Write(dir);
  Request full;
  full.answers = std::deque<int>(400, 6);
  full.unlisted = UnlistedRule::kCopy;
  const MirrorRun whole = Mirror(dir, full, 1);
  ASSERT_EQ(whole.outcome.end, DropEnd::kFinished);
  const int count = whole.outcome.converted + whole.outcome.copied;
  ASSERT_GT(count, 40);
  for (const int stop_at : {1, 2, 5, count / 3, count / 2, count - 1}) {
    SCOPED_TRACE("stop after " + std::to_string(stop_at));
    Request request = full;
    request.stop_at = stop_at;
    const MirrorRun serial = Mirror(dir, request, 1);
    const MirrorRun parallel = Mirror(dir, request, 8);
    ExpectSame(serial, parallel);
    EXPECT_EQ(parallel.outcome.end, DropEnd::kCancelled);
    // What remains is part of the whole mirror, each file as the whole run wrote it.
    for (const auto& [path, bytes] : parallel.tree) {
      ASSERT_TRUE(whole.tree.count(path)) << path;
      EXPECT_EQ(bytes, whole.tree.at(path)) << path;
    }
    EXPECT_LT(parallel.tree.size(), whole.tree.size());
  }
}

// A file that cannot be read, or copied, is reported at its turn and the batch goes on: every
// other file is there, the failing one's output is not.
TEST(FileWorkers, AFailingFileIsReportedAtItsTurn) {
  TempDir dir;
  for (int i = 0; i < 40; ++i) {
    const std::string n = std::to_string(100 + i);
    WriteFile(dir / ("FooApp/a" + n + ".cpp"), "Foo " + n + "\n");
    WriteFile(dir / ("FooApp/b" + n + ".ico"), std::string("\0Foo", 4) + n);
    WriteFile(dir / ("FooApp/sub/c" + n + ".h"), "FOO\n");
  }
  const MirrorRun whole = Mirror(dir, Request{}, 1);
  const struct {
    const char* label;
    std::string failing;
    std::string output;  // below the mirror
  } cases[] = {
      {"a conversion", dir / "FooApp/a120.cpp", "a120.cpp"},
      {"the first conversion", dir / "FooApp/a100.cpp", "a100.cpp"},
      {"a copy", dir / "FooApp/b110.ico", "b110.ico"},
      {"a conversion in a folder below", dir / "FooApp/sub/c130.h", "sub/c130.h"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Request request;
    request.failing = c.failing;
    const MirrorRun serial = Mirror(dir, request, 1);
    const MirrorRun parallel = Mirror(dir, request, 8);
    ExpectSame(serial, parallel);
    EXPECT_EQ(parallel.outcome.end, DropEnd::kFinished);
    EXPECT_EQ(parallel.outcome.failures, 1);
    EXPECT_EQ(parallel.tree.count(c.output), 0u);
    EXPECT_EQ(parallel.tree.size(), whole.tree.size() - 1);
    const auto failure =
        std::find_if(parallel.transcript.begin(), parallel.transcript.end(),
                     [](const std::string& line) { return line.starts_with("failure "); });
    ASSERT_NE(failure, parallel.transcript.end());
    EXPECT_NE(failure->find(c.failing), std::string::npos) << *failure;
  }
}

// Where a file may be replaced, workers write nothing: an existing mirror goes one file at a
// time, and gives what it gave before.
TEST(FileWorkers, AnExistingMirrorIsWrittenOneFileAtATime) {
  TempDir dir;
  RandomTree random(3);
  random.Write(dir);
  Request request;
  request.answers = std::deque<int>(400, 6);
  const struct {
    const char* label;
    std::vector<std::string> there;  // files standing in the mirror before it is written
  } cases[] = {
      {"an empty mirror folder", {}},
      {"a mirror with a file in it", {"stale.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto prepare = [&] {
      std::filesystem::create_directories(dir / "BarApp");
      for (const std::string& name : c.there) WriteFile(dir / ("BarApp/" + name), "old");
    };
    prepare();
    const MirrorRun serial = Mirror(dir, request, 1);
    prepare();
    const MirrorRun parallel = Mirror(dir, request, 8);
    ExpectSame(serial, parallel);
    EXPECT_FALSE(parallel.written_by_workers);
    EXPECT_EQ(parallel.outcome.end, DropEnd::kFinished);
  }
}

TEST(FileWorkers, TheDefaultIsTheCoresAtMostEight) {
  const int cores = static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u));
  EXPECT_EQ(DefaultJobs(), std::min(cores, 8));
}

// No more workers than the cores the load leaves free, yet 2 of 2 or more; 1 stays 1, and an
// unknown load changes nothing.
TEST(FileWorkers, TheWorkersFitTheCoresLeftFree) {
  const struct {
    int asked, cores, runnable, expected;
  } cases[] = {
      {8, 15, 1, 8},    // an idle machine: every worker asked
      {8, 15, 10, 6},   // nine others running: the six cores left
      {8, 15, 40, 2},   // every core busy: two still
      {8, 15, 0, 8},    // the load unknown
      {8, 0, 5, 8},     // the cores unknown
      {1, 15, 40, 1},   // --jobs 1 as ever
      {2, 15, 40, 2},   //
      {15, 15, 1, 15},  // every core, each free
      {15, 15, 3, 13},  //
      {4, 4, 4, 2},     //
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.asked) + " asked, " + std::to_string(c.cores) + " cores, " +
                 std::to_string(c.runnable) + " runnable");
    EXPECT_EQ(WorkersForLoad(c.asked, c.cores, c.runnable), c.expected);
  }
}

// The workers and the file system's caches fit half of what the process may have open.
TEST(FileWorkers, TheWorkersFitTheDescriptorsTheProcessMayOpen) {
  const struct {
    std::optional<std::size_t> limit;
    int jobs;
    DescriptorBudget expected;
  } cases[] = {
      {std::nullopt, 8, {256, 16, 8}},  // no limit: the caches as ever, every worker asked
      {16, 8, {2, 1, 0}},               // very low: no worker, the walk goes alone
      {40, 8, {5, 2, 1}},
      {64, 8, {8, 4, 2}},
      {256, 8, {32, 16, 8}},
      {4096, 8, {256, 16, 8}},  // plenty: never more workers than asked, nor larger caches
      {4096, 0, {256, 16, 1}},
      {0, 4, {1, 1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit ? std::to_string(*c.limit) + " descriptors" : "no limit");
    const DescriptorBudget budget = BudgetOf(c.limit, c.jobs);
    EXPECT_EQ(budget.held_folders, c.expected.held_folders);
    EXPECT_EQ(budget.recent_folders, c.expected.recent_folders);
    EXPECT_EQ(budget.workers, c.expected.workers);
  }
}

// What a worker records of the file it made, for the created log, is what a query of it finds,
// whether the conversion wrote it, copied it unchanged instead, or the job was a copy.
TEST(FileWorkers, AWorkersRecordOfItsOutputIsWhatAQueryFinds) {
  TempDir dir;
  const std::unique_ptr<FileSystem> fs = DefaultFileSystem();
  const struct {
    const char* label;
    FileJob::Kind kind;
    std::string bytes;
  } cases[] = {
      {"converted", FileJob::Kind::kConvert, "int Foo = 1;\nFoo();\n"},
      {"copied unchanged instead (UTF-32)", FileJob::Kind::kConvert,
       std::string("\xFF\xFE\0\0F\0\0\0o\0\0\0o\0\0\0", 16)},
      {"a copy", FileJob::Kind::kCopy, std::string("\0\1Foo\2", 6)},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string source = dir.path() + "/in" + std::to_string(n);
    WriteFile(source, c.bytes);
    auto job = std::make_shared<FileJob>();
    job->kind = c.kind;
    job->source = source;
    job->destination = dir.path() + "/out" + std::to_string(n++);
    {
      FileWorkers workers(*fs, 1, "Bar", "Foo");
      ASSERT_GT(workers.Threads(), 0);
      workers.Submit(job);
      workers.Wait(*job);
    }
    ASSERT_TRUE(job->ran);
    ASSERT_TRUE(job->made);
    const std::optional<PathInfo> found = fs->QueryEntry(job->destination);
    ASSERT_TRUE(found);
    EXPECT_EQ(job->made->id, found->id);
    EXPECT_EQ(job->made->kind, EntryKind::kFile);
    EXPECT_EQ(job->made->size, found->size);
    EXPECT_EQ(job->made->change_time, found->change_time);
    EXPECT_EQ(job->made->permissions, found->permissions);
  }
}

}  // namespace
}  // namespace zandrel
