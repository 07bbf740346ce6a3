// Drops that run out of memory at each file-system call in turn end as a failure: the batch lists
// exactly what it created, and that list removes it all.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "drop/messages.h"
#include "drop/remove_created.h"
#include "platform/testing/faulty_file_system.h"
#include "tests/support/drop_fixture.h"

namespace zandrel {
namespace {

using testing::Exists;
using testing::ListTree;
using testing::ReadFile;
using testing::WriteFile;

const std::map<std::string, std::string> kSources = {
    {"a.cpp", "// Foo\n"},
    {"c.md", "Foo"},
    {"FooApp/FooApp.cpp", "#include \"FooApp.h\"\n"},
    {"FooApp/FooApp.ico", std::string("\0\0\1\0Foo", 7)},
    {"FooApp/sub/b.h", "class Foo;\n"},
    {"FooApp/sub/deep/d.txt", "foo FOO\n"},
};

class OutOfMemory : public testing::DropFixture {
 protected:
  // The sources written afresh in the folder `run`; the absolute paths of `items` there.
  std::vector<std::string> Sources(const std::string& run, const std::vector<std::string>& items) {
    for (const auto& [name, bytes] : kSources) WriteFile(dir / (run + "/" + name), bytes);
    std::vector<std::string> paths;
    for (const std::string& item : items) paths.push_back(dir / (run + "/" + item));
    return paths;
  }

  // The paths below `run` that the mirror holds, "BarApp/" and a '/' after each folder, sorted.
  std::string MirrorTree(const std::string& run) {
    std::string tree;
    if (!Exists(dir / (run + "/BarApp"))) return tree;
    tree = "BarApp/\n";
    std::string below = ListTree(dir / (run + "/BarApp"));
    for (std::size_t at = 0; at < below.size(); at = below.find('\n', at) + 1) {
      tree += "BarApp/" + below.substr(at, below.find('\n', at) + 1 - at);
    }
    return tree;
  }

  // The same of a batch's list of what it created.
  std::string CreatedTree(const std::string& run, const std::vector<CreatedEntry>& created) {
    std::vector<std::string> paths;
    for (const CreatedEntry& entry : DistinctCreated(created)) {
      std::string relative = entry.path.substr((dir / run).size() + 1);
      std::replace(relative.begin(), relative.end(), testing::Separator(), '/');
      paths.push_back(relative + (entry.folder ? "/" : ""));
    }
    std::sort(paths.begin(), paths.end());
    std::string tree;
    for (const std::string& path : paths) tree += path + "\n";
    return tree;
  }
};

TEST_F(OutOfMemory, EveryCallThatRunsOutEndsTheDropAsAFailure) {
  const struct {
    const char* name;
    std::vector<std::string> items;
    bool folder;
  } kCases[] = {
      {"a folder", {"FooApp"}, true},
      {"files", {"a.cpp", "c.md"}, false},
  };
  DropOptions options;
  options.jobs = 1;  // the calls come in one order, on this thread
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    FaultyFileSystem counting(*fs);
    ASSERT_EQ(Drop(Sources(std::string(c.name) + " clean", c.items),
                   {.fs = &counting, .options = &options})
                  .outcome.end,
              DropEnd::kFinished);
    const long calls = counting.calls();
    ASSERT_GT(calls, 5);
    for (long at = 0; at < calls; ++at) {
      SCOPED_TRACE("out of memory at call " + std::to_string(at));
      const std::string run = std::string(c.name) + " " + std::to_string(at);
      const std::vector<std::string> paths = Sources(run, c.items);
      FaultyFileSystem faulty(*fs);
      // Only here: a write behind on a thread of its own is not the drop's to catch.
      const std::thread::id drop_thread = std::this_thread::get_id();
      bool thrown = false;
      faulty.SetHook([&](long index, FsOp, const std::string&) {
        if (index != at || std::this_thread::get_id() != drop_thread) return;
        thrown = true;
        throw std::bad_alloc();
      });
      const DropOutcome outcome = Drop(paths, {.fs = &faulty, .options = &options}).outcome;
      for (const auto& [name, bytes] : kSources) {
        EXPECT_EQ(ReadFile(dir / (run + "/" + name)), bytes) << name;
      }
      if (!thrown) {
        EXPECT_EQ(outcome.end, DropEnd::kFinished);
        continue;
      }
      EXPECT_EQ(outcome.end, DropEnd::kFailed);
      ASSERT_FALSE(host->failures.empty());
      const Status& failure = host->failures.back();
      EXPECT_EQ(failure.reason(), drop_text::kOutOfMemory);
      EXPECT_NE(std::find(paths.begin(), paths.end(), failure.path()), paths.end())
          << failure.path();
      EXPECT_EQ(outcome.failures, static_cast<int>(host->failures.size()));
      if (!c.folder) continue;
      // A batch that made anything reports what it made (one stopped before it began made none).
      EXPECT_TRUE(outcome.folder_batch || !Exists(dir / (run + "/BarApp")));
      EXPECT_EQ(CreatedTree(run, outcome.created), MirrorTree(run));
      for (const RemovalStep& step : RemoveCreated(*fs, outcome.created)) {
        EXPECT_EQ(step.result, RemovalResult::kRemoved) << step.entry.path;
      }
      EXPECT_FALSE(Exists(dir / (run + "/BarApp")));
    }
  }
}

TEST_F(OutOfMemory, AWorkerThatRunsOutHasItsFileRedoneInTurn) {
  DropOptions options;
  options.jobs = 3;
  const std::thread::id drop_thread = std::this_thread::get_id();
  // A call of a worker: not on the drop's thread, and no write (a write behind does only those).
  const auto by_worker = [&](FsOp op) {
    return std::this_thread::get_id() != drop_thread && op != FsOp::kWrite;
  };
  FaultyFileSystem counting(*fs);
  std::atomic<long> worker_calls{0};
  counting.SetHook([&](long, FsOp op, const std::string&) {
    if (by_worker(op)) ++worker_calls;
  });
  ASSERT_EQ(Drop(Sources("clean", {"FooApp"}), {.fs = &counting, .options = &options}).outcome.end,
            DropEnd::kFinished);
  const std::string clean = MirrorTree("clean");
  ASSERT_GT(worker_calls.load(), 3) << "the system started no worker";
  for (long at = 0; at < worker_calls.load(); ++at) {
    SCOPED_TRACE("out of memory at worker call " + std::to_string(at));
    const std::string run = "run " + std::to_string(at);
    const std::vector<std::string> paths = Sources(run, {"FooApp"});
    FaultyFileSystem faulty(*fs);
    std::atomic<long> seen{0};
    faulty.SetHook([&](long, FsOp op, const std::string&) {
      if (by_worker(op) && seen++ == at) throw std::bad_alloc();
    });
    const DropOutcome outcome = Drop(paths, {.fs = &faulty, .options = &options}).outcome;
    EXPECT_EQ(outcome.end, DropEnd::kFinished);
    EXPECT_EQ(outcome.failures, 0);
    EXPECT_EQ(MirrorTree(run), clean);
    EXPECT_EQ(ReadFile(dir / (run + "/BarApp/BarApp.cpp")), "#include \"BarApp.h\"\n");
  }
}

}  // namespace
}  // namespace zandrel
