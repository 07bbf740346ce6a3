/*
 * Checks a dry run against the real one by running the program twice on the same folder. The tree
 * is recorded before, between and after the runs; the dry run's output is parsed into a plan, and
 * that plan is compared with the differences the real run left. The dry run has to come first,
 * because the real run changes the folder that the plan describes.
 */
#include "tests/support/dry_run_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "tests/support/run_program.h"

namespace zandrel::testing {
namespace {

// Every path below `root` with its bytes (folders with an empty marker).
std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string path = entry.path().string();
    // These tests follow links: a link to a file is recorded with its target's bytes, while a link
    // to a folder gets the folder marker and is not entered.
    if (entry.is_directory()) {
      tree[path] = "<folder>";
    } else if (entry.is_regular_file()) {
      tree[path] = ReadFile(path);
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
    // Gives the rest of the line after `prefix`, or an empty string when the line starts
    // otherwise, which sends it on to the next branch and finally to the log.
    auto take = [&](std::string_view prefix) {
      return line.rfind(prefix, 0) == 0 ? line.substr(prefix.size()) : std::string();
    };
    if (std::string f = take("would create "); !f.empty()) {
      plan.created.insert(f);
    } else if (std::string w = take("would write "); !w.empty()) {
      plan.written.insert(w);
      // The last action on a path wins: a delete followed by a write leaves it written, and the
      // branch for deletes does the reverse.
      plan.deleted.erase(w);
    } else if (std::string c = take("would copy "); !c.empty()) {
      // The new file is the one after the arrow: "would copy a.txt -> b/a.txt" records "b/a.txt".
      // For a link it is the one before.
      plan.written.insert(c.substr(c.find(" -> ") + 4));
    } else if (std::string l = take("would link "); !l.empty()) {
      plan.written.insert(l.substr(0, l.find(" -> ")));
    } else if (std::string d = take("would delete "); !d.empty()) {
      plan.written.erase(d);
      plan.deleted.insert(d);
    } else {
      plan.log += line + "\n";
    }
  }
  return plan;
}

}  // namespace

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
    // Paths that vanished are not in `after`, so they never count as changed; planned deletions
    // are checked at the end.
    if (old == before.end() || old->second != bytes) changed.insert(path);
  }
  std::set<std::string> planned_changes;
  for (const std::string& path : plan.written) {
    // A failed ASSERT returns from this function, which keeps after.at(path) below from throwing.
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
  // With nothing written or created the comparison could hold trivially, so `args` must describe a
  // run that plans at least one of these.
  EXPECT_FALSE(plan.written.empty() && plan.created.empty());
}

}  // namespace zandrel::testing
