// Repositories made with git in the test: its index read as `git ls-files` reads it, the files it
// tracks kept by --gitignore, and a project's .git folder left out or copied whole.
#include <gtest/gtest.h>

#include <filesystem>

#include "drop/folder_tree.h"
#include "drop/git_index.h"
#include "platform/default_platform.h"
#include "tests/support/cli_run.h"
#include "tests/support/drop_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace zandrel {
namespace {

namespace stdfs = std::filesystem;
using testing::DropFixture;
using testing::Exists;
using testing::ListTree;
using testing::ReadFile;
using testing::RunProgram;
using testing::TempDir;
using testing::WriteFile;

constexpr const char* kGit = "/usr/bin/git";

// Runs git with `args` in the work tree `top`; its standard output, after checking it ran.
std::string Git(const std::string& top, std::vector<std::string> args) {
  args.insert(args.begin(), {kGit, "-C", top, "-c", "user.name=t", "-c", "user.email=t@t", "-c",
                             "commit.gpgsign=false"});
  const testing::ProgramResult run = RunProgram(args);
  EXPECT_EQ(run.status, 0) << run.err;
  return run.out;
}

// `git ls-files -z` of `top`, path by path.
std::vector<std::string> ListedByGit(const std::string& top) {
  const std::string out = Git(top, {"ls-files", "-z"});
  std::vector<std::string> paths;
  for (std::size_t at = 0, end; (end = out.find('\0', at)) != std::string::npos; at = end + 1) {
    paths.push_back(out.substr(at, end - at));
  }
  return paths;
}

// A repository at `top` with files .gitignore lists committed whatever it says, names that share
// long prefixes (which version 4 compresses), and when `staged_oddly` an intent to add (an
// extended entry) and a conflict (three stages of one path).
void MakeRepository(const std::string& top, bool staged_oddly) {
  WriteFile(top + "/.gitignore", "*.db\nbuild/\n");
  WriteFile(top + "/FooApp.cpp", "FooApp\n");
  WriteFile(top + "/tests/data/a.db", "a");
  WriteFile(top + "/tests/data/ab.db", "ab");
  WriteFile(top + "/tests/data/abc/deep/x.db", "x");
  WriteFile(top + "/build/keep.txt", "keep");
  WriteFile(top + "/日本語 名前.txt", "jp");
  WriteFile(top + "/merge.txt", "base\n");
  Git(top, {"init", "-q", "-b", "main"});
  Git(top, {"add", "-A"});
  Git(top, {"add", "-f", "tests/data", "build/keep.txt"});
  Git(top, {"commit", "-q", "-m", "one"});
  if (staged_oddly) {
    Git(top, {"checkout", "-q", "-b", "side"});
    WriteFile(top + "/merge.txt", "side\n");
    Git(top, {"commit", "-q", "-am", "side"});
    Git(top, {"checkout", "-q", "main"});
    WriteFile(top + "/merge.txt", "main\n");
    Git(top, {"commit", "-q", "-am", "main"});
    RunProgram({kGit, "-C", top, "merge", "-q", "side"});  // fails: the conflict stays staged
    WriteFile(top + "/later.cpp", "later\n");
    Git(top, {"add", "-N", "later.cpp"});
  }
  // Untracked, and ignored.
  WriteFile(top + "/local.db", "local");
  WriteFile(top + "/build/out.o", "out");
  WriteFile(top + "/tests/data/new.db", "new");
}

TEST(GitIndex, ListsWhatGitListsInEveryVersion) {
  TempDir dir;
  const std::string top = dir / "FooApp";
  MakeRepository(top, true);
  for (const char* version : {"2", "3", "4"}) {
    SCOPED_TRACE(version);
    if (std::string_view(version) == "2") {
      // An intent to add needs an extended entry, which version 2 does not have.
      Git(top, {"rm", "-q", "--cached", "later.cpp"});
    } else {
      Git(top, {"add", "-N", "later.cpp"});
    }
    Git(top, {"update-index", "--index-version", version});
    const std::string bytes = ReadFile(top + "/.git/index");
    ASSERT_EQ(static_cast<int>(bytes[7]), version[0] - '0');
    const auto paths = ParseGitIndex(bytes, top + "/.git/index");
    ASSERT_TRUE(paths.ok()) << paths.status().ToString();
    EXPECT_EQ(*paths, ListedByGit(top));
  }
}

TEST(GitIndex, AnIndexCutShortOrBrokenIsRefusedWithoutHarm) {
  TempDir dir;
  const std::string top = dir / "FooApp";
  MakeRepository(top, true);
  for (const char* version : {"3", "4"}) {
    SCOPED_TRACE(version);
    Git(top, {"update-index", "--index-version", version});
    const std::string bytes = ReadFile(top + "/.git/index");
    const std::size_t listed = ListedByGit(top).size();
    // Every cut either fails or gives every path: an entry is never half read.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
      const auto paths = ParseGitIndex(std::string_view(bytes).substr(0, size), "index");
      if (paths.ok()) {
        EXPECT_EQ(paths->size(), listed) << size;
      }
    }
  }
  std::string v4 = ReadFile(top + "/.git/index");
  const struct {
    const char* what;
    std::size_t at;
    std::string bytes;
  } kBroken[] = {
      {"another signature", 0, "DIRD"},
      {"version 1", 4, std::string("\0\0\0\1", 4)},
      {"version 5", 4, std::string("\0\0\0\5", 4)},
      {"more entries than bytes", 8, std::string("\x7F\xFF\xFF\xFF", 4)},
      // The first entry's v4 prefix to strip (after 60 fixed bytes and the flags, none extended)
      // is longer than the name before it, which is empty.
      {"a prefix beyond the last name", 12 + 60 + 2, "\x05"},
      {"a prefix number beyond 64 bits", 12 + 60 + 2, std::string(12, '\xFF')},
  };
  for (const auto& b : kBroken) {
    SCOPED_TRACE(b.what);
    std::string bytes = v4;
    bytes.replace(b.at, b.bytes.size(), b.bytes);
    const auto paths = ParseGitIndex(bytes, "index");
    ASSERT_FALSE(paths.ok());
    EXPECT_NE(paths.status().ToString().find("not a readable git index"), std::string::npos);
  }
  EXPECT_FALSE(
      ParseGitIndex(std::string("DIRC\0\0\0\2\0\0\0\1", 12) + std::string(64, 'a'), "i").ok())
      << "a name without its end";
}

using GitignoreTracked = DropFixture;

TEST_F(GitignoreTracked, AFileGitTracksIsNeverLeftOutByGitignore) {
  const std::string top = dir / "FooApp";
  MakeRepository(top, false);
  Git(top, {"worktree", "add", "-q", "-b", "wt", dir / "FooApp-wt"});
  WriteFile(dir / "FooApp-wt/tests/data/wt.db", "untracked in the work tree");
  DropOptions options;
  options.unlisted = UnlistedRule::kCopy;  // .db and .gitignore are no listed types
  options.gitignore = true;
  AddVersionControlFolders(options.exclude);
  options.exclude.Add("ab.db");  // a pattern of the user's own leaves out tracked files too
  const struct {
    const char* what;
    std::string dropped;  // below dir
    std::string mirror;
    std::string tree;  // the mirror's tree: .gitignore's patterns kept only untracked files out
  } kCases[] = {
      {"the repository's top", "FooApp", "BarApp",
       ".gitignore\nBarApp.cpp\nbuild/\nbuild/keep.txt\nmerge.txt\ntests/\n"
       "tests/data/\ntests/data/a.db\ntests/data/abc/\ntests/data/abc/deep/\n"
       "tests/data/abc/deep/x.db\n日本語 名前.txt\n"},
      {"a linked work tree", "FooApp-wt", "BarApp-wt",
       ".gitignore\nBarApp.cpp\nbuild/\nbuild/keep.txt\nmerge.txt\ntests/\ntests/data/\n"
       "tests/data/a.db\ntests/data/abc/\ntests/data/abc/deep/\ntests/data/abc/deep/x.db\n"
       "日本語 名前.txt\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const auto r = Drop({dir / c.dropped}, {.options = &options});
    EXPECT_EQ(r.outcome.failures, 0);
    EXPECT_EQ(ListTree(dir / c.mirror), c.tree);
  }
  // Below the top, the same index decides (the .gitignore files read are those of the drop).
  WriteFile(dir / "FooApp/tests/FooData/.gitignore", "*.db\n");
  WriteFile(dir / "FooApp/tests/FooData/keep.db", "");
  WriteFile(dir / "FooApp/tests/FooData/drop.db", "");
  Git(top, {"add", "-f", "tests/FooData/keep.db"});
  const auto r = Drop({dir / "FooApp/tests/FooData"}, {.options = &options});
  EXPECT_EQ(r.outcome.failures, 0);
  EXPECT_EQ(ListTree(dir / "FooApp/tests/BarData"), ".gitignore\nkeep.db\n");
}

TEST_F(GitignoreTracked, ABrokenIndexIsReportedAndNothingCountsAsTracked) {
  const std::string top = dir / "FooApp";
  WriteFile(top + "/.gitignore", "*.db\n");
  WriteFile(top + "/a.db", "a");
  WriteFile(top + "/.git/index", "DIRC broken");
  DropOptions options;
  options.unlisted = UnlistedRule::kCopy;
  options.gitignore = true;
  const auto r = Drop({top}, {.options = &options});
  EXPECT_EQ(r.outcome.failures, 1);
  EXPECT_FALSE(Exists(dir / "BarApp/a.db"));
}

// The project's history: left out by default and reported so, or with --include-vcs copied whole,
// byte for byte, so that git works in the new tree as in the old one.
TEST(ProjectRename, TheGitFolderIsLeftOutByDefaultOrCopiedWhole) {
  const struct {
    const char* what;
    std::vector<std::string> options;
    bool copied;
  } cases[] = {
      {"by default", {}, false},
      {"--exclude-vcs", {"--exclude-vcs"}, false},
      {"--include-vcs", {"--include-vcs"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const stdfs::path fixture = stdfs::path(ZANDREL_SOURCE_DIR) / "tests/fixtures/MyTool";
    const std::string source = dir / "MyTool";
    stdfs::copy(fixture, source, stdfs::copy_options::recursive);
    Git(source, {"init", "-q", "-b", "MyTool"});
    Git(source, {"add", "-A"});
    Git(source, {"commit", "-q", "-m", "MyTool"});
    WriteFile(dir / "defaults.ini", "");
    std::vector<std::string> args = {
        "zandrel-cli", "--from",     "MyTool", "--to",       "NewTool",           "--answer",
        "all",         "--unlisted", "text",   "--settings", dir / "defaults.ini"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(source);
    const std::unique_ptr<FileSystem> fs = DefaultFileSystem();
    const testing::CliRun run = testing::RunCliInProcess(*fs, args);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string mirror = dir / "NewTool";
    if (!c.copied) {
      EXPECT_FALSE(Exists(mirror + "/.git"));
      EXPECT_NE(run.err.find("1 excluded as version control"), std::string::npos) << run.err;
      continue;
    }
    int files = 0;
    for (const auto& entry : stdfs::recursive_directory_iterator(source + "/.git")) {
      if (!entry.is_regular_file()) continue;
      const std::string relative = stdfs::relative(entry.path(), source).generic_string();
      SCOPED_TRACE(relative);
      ++files;
      EXPECT_EQ(ReadFile(mirror + "/" + relative), ReadFile(entry.path().string()));
    }
    EXPECT_GT(files, 10);
    EXPECT_EQ(run.err.find("version control"), std::string::npos) << run.err;
    // The new tree is a repository whose branch keeps its name; its renamed files show as such.
    const std::string status = Git(mirror, {"status", "--porcelain"});
    EXPECT_NE(status.find("NewTool.sln"), std::string::npos) << status;
    EXPECT_EQ(Git(mirror, {"rev-parse", "--abbrev-ref", "HEAD"}), "MyTool\n");
  }
}

}  // namespace
}  // namespace zandrel
