// --dry-run runs the drop as it would run, changes nothing, and prints exactly the changes the
// real run then makes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace zandrel {
namespace {

using testing::CliPath;
using testing::RunProgram;
using testing::TempDir;
using testing::WriteFile;

// Every path below `root` with its bytes (folders with an empty marker).
std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string path = entry.path().string();
    if (entry.is_directory()) {
      tree[path] = "<folder>";
    } else if (entry.is_regular_file()) {
      tree[path] = testing::ReadFile(path);
    } else {
      tree[path] = "<special>";  // never opened: a FIFO would block
    }
  }
  return tree;
}

struct Plan {
  std::set<std::string> created;  // folders whose creation is attempted
  std::set<std::string> written;  // written or copied, and not deleted afterwards
  std::set<std::string> deleted;
  std::string log;  // stdout without the plan lines
};

Plan ParsePlan(const std::string& out) {
  Plan plan;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    auto take = [&](std::string_view prefix) {
      return line.rfind(prefix, 0) == 0 ? line.substr(prefix.size()) : std::string();
    };
    if (std::string f = take("would create "); !f.empty()) {
      plan.created.insert(f);
    } else if (std::string w = take("would write "); !w.empty()) {
      plan.written.insert(w);
      plan.deleted.erase(w);
    } else if (std::string c = take("would copy "); !c.empty()) {
      plan.written.insert(c.substr(c.find(" -> ") + 4));
    } else if (std::string d = take("would delete "); !d.empty()) {
      plan.written.erase(d);
      plan.deleted.insert(d);
    } else {
      plan.log += line + "\n";
    }
  }
  return plan;
}

// Runs `args` with --dry-run, then for real, in `dir`, and compares the plan with what changed.
void CompareWithRealRun(const TempDir& dir, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {CliPath()};
  argv.insert(argv.end(), args.begin(), args.end());
  const auto before = Snapshot(dir.path());
  std::vector<std::string> dry_argv = argv;
  dry_argv.insert(dry_argv.begin() + 1, "--dry-run");
  const auto dry = RunProgram(dry_argv);
  EXPECT_EQ(Snapshot(dir.path()), before);
  const auto real = RunProgram(argv);
  const auto after = Snapshot(dir.path());

  const Plan plan = ParsePlan(dry.out);
  EXPECT_EQ(plan.log, real.out);
  EXPECT_EQ(dry.err, real.err);
  EXPECT_EQ(dry.status, real.status);
  std::set<std::string> changed;
  for (const auto& [path, bytes] : after) {
    const auto old = before.find(path);
    if (old == before.end() || old->second != bytes) changed.insert(path);
  }
  std::set<std::string> planned_changes;
  for (const std::string& path : plan.written) {
    ASSERT_TRUE(after.count(path)) << path << " was to be written";
    // A file written with the bytes it held changes nothing.
    const auto old = before.find(path);
    if (old == before.end() || old->second != after.at(path)) planned_changes.insert(path);
  }
  for (const std::string& path : plan.created) {
    // A creation is attempted, and printed, also where a folder exists or cannot be made.
    if (!before.count(path) && after.count(path)) planned_changes.insert(path);
  }
  EXPECT_EQ(changed, planned_changes);
  for (const std::string& path : plan.deleted) EXPECT_FALSE(after.count(path)) << path;
  EXPECT_FALSE(plan.written.empty() && plan.created.empty());
}

TEST(DryRun, PrintsWhatTheRealRunDoes) {
  for (const char* answer : {"convert", "all", "cancel", "skip"}) {
    for (const bool folder : {true, false}) {
      SCOPED_TRACE(std::string(answer) + (folder ? " with the folder" : ""));
      TempDir dir;
      WriteFile(dir / "w/a.cpp", "MyApp Myapp\n");
      WriteFile(dir / "w/b.txt", "MyApp\n");
      WriteFile(dir / "w/$b.txt", "stale output\n");
      WriteFile(dir / "w/logo.ico", "icon");
      WriteFile(dir / "w/MyApp/MyApp.cpp", "MyApp\n");
      WriteFile(dir / "w/MyApp/x/Myapp.h", "Myapp MyApp\n");
      WriteFile(dir / "w/MyApp/res/MyApp.ico", "icon");
      WriteFile(dir / "w/NewTool/res/keep.txt", "an existing folder of the mirror");
      std::vector<std::string> args = {"--from",   "MyApp", "--to",          "NewTool",
                                       "--answer", answer,  dir / "w/b.txt", dir / "w/logo.ico"};
      if (folder) args.push_back(dir / "w/MyApp");
      args.push_back(dir / "w/a.cpp");
      CompareWithRealRun(dir, args);
    }
  }
}

TEST(DryRun, DecidesOnWhatTheRunWouldHaveMade) {
  {
    SCOPED_TRACE("a dropped file that an earlier item writes");
    TempDir dir;
    WriteFile(dir / "d/x.txt", "Foo\n");
    WriteFile(dir / "d/y.ico", "icon");
    // Dropped paths must exist; the first items overwrite these before they are read.
    WriteFile(dir / "d/$x.txt", "stale\n");
    WriteFile(dir / "d/$y.ico", "stale");
    CompareWithRealRun(dir, {"--from", "Foo", "--to", "FooFoo", dir / "d/x.txt", dir / "d/$x.txt",
                             dir / "d/y.ico", dir / "d/$y.ico"});
  }
  {
    SCOPED_TRACE("outputs that land in a folder walked later");
    TempDir dir;
    WriteFile(dir / "Proj/Foo/a.cpp", "Foo x\n");
    WriteFile(dir / "Proj/Zed/keep.txt", "Zed\n");
    CompareWithRealRun(dir, {"--from", "Foo", "--to", "Zed", dir / "Proj"});
  }
  {
    SCOPED_TRACE("a dangling link where the mirror goes");
    TempDir dir;
    WriteFile(dir / "FooApp/sub/a.txt", "Foo\n");
    ASSERT_EQ(::symlink("/nowhere", (dir / "BarApp").c_str()), 0);
    CompareWithRealRun(dir, {"--from", "Foo", "--to", "Bar", dir / "FooApp"});
  }
  {
    SCOPED_TRACE("outputs that cannot be written");
    TempDir dir;
    WriteFile(dir / "k/t.txt", "Foo\n");
    WriteFile(dir / "k/y.ico", "icon");
    ASSERT_EQ(::mkfifo((dir / "k/$t.txt").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo((dir / "k/$y.ico").c_str(), 0644), 0);
    WriteFile(dir / "k/u.txt", "Foo\n");
    CompareWithRealRun(
        dir, {"--from", "Foo", "--to", "Bar", dir / "k/t.txt", dir / "k/y.ico", dir / "k/u.txt"});
  }
}

}  // namespace
}  // namespace zandrel
