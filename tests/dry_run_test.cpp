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
    tree[entry.path().string()] =
        entry.is_directory() ? std::string("<folder>") : testing::ReadFile(entry.path().string());
  }
  return tree;
}

struct Plan {
  std::set<std::string> written;  // created, written or copied, and not deleted afterwards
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
      plan.written.insert(f);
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

TEST(DryRun, PrintsWhatTheRealRunDoes) {
  const struct {
    const char* answer;
    bool folder;
  } cases[] = {{"convert", true}, {"all", false}, {"cancel", true}, {"skip", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    TempDir dir;
    WriteFile(dir / "w/a.cpp", "MyApp Myapp\n");
    WriteFile(dir / "w/b.txt", "MyApp\n");
    WriteFile(dir / "w/$b.txt", "stale output\n");
    WriteFile(dir / "w/logo.ico", "icon");
    WriteFile(dir / "w/MyApp/MyApp.cpp", "MyApp\n");
    WriteFile(dir / "w/MyApp/x/Myapp.h", "Myapp MyApp\n");
    WriteFile(dir / "w/MyApp/res/MyApp.ico", "icon");
    WriteFile(dir / "w/NewTool/res/keep.txt", "an existing folder of the mirror");
    std::vector<std::string> argv = {CliPath(), "--from",        "MyApp",
                                     "--to",    "NewTool",       "--answer",
                                     c.answer,  dir / "w/b.txt", dir / "w/logo.ico"};
    if (c.folder) argv.push_back(dir / "w/MyApp");
    argv.push_back(dir / "w/a.cpp");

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
      // A folder that existed already is "created" all the same, and changes nothing.
      if (!(before.count(path) && before.at(path) == "<folder>")) planned_changes.insert(path);
    }
    EXPECT_EQ(changed, planned_changes);
    for (const std::string& path : plan.deleted) EXPECT_FALSE(after.count(path)) << path;
    EXPECT_FALSE(plan.written.empty());
  }
}

}  // namespace
}  // namespace zandrel
