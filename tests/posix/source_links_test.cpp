// The sources of a folder mirror are read without following links: a link in the tree is made
// again as a link, and a folder swapped for a link while the batch runs leads it nowhere outside.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "drop/drop_files.h"
#include "drop/remove_created.h"
#include "tests/support/drop_fixture.h"

namespace zandrel {
namespace {

namespace fs = std::filesystem;
using testing::DropFixture;
using testing::MakeFolders;
using testing::ReadFile;
using testing::WriteFile;

using SourceLinksTest = DropFixture;

constexpr std::string_view kSecret = "SECRET-bytes-from-outside";

void Link(const std::string& target, const std::string& link) {
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0) << link;
}

// The target text of the link at `path`; "" when no link is there.
std::string TargetOf(const std::string& path) {
  std::error_code error;
  return fs::read_symlink(path, error).string();
}

// Every regular file below `root` (links not followed) that holds `bytes`.
std::vector<std::string> FilesHolding(const std::string& root, std::string_view bytes) {
  std::vector<std::string> found;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_symlink() || !it->is_regular_file()) continue;
    if (ReadFile(it->path()).find(bytes) != std::string::npos) found.push_back(it->path());
  }
  return found;
}

TEST_F(SourceLinksTest, EveryKindOfLinkIsMadeAgainAsALinkAndNeverRead) {
  // The environment the process reads from /proc/self/environ holds a mark of its own.
  ASSERT_EQ(::setenv("ZANDREL_LINK_MARK", "environ-mark-never-copied", 1), 0);
  WriteFile(dir / "FooApp/Foo.cpp", "Foo\n");
  WriteFile(dir / "FooApp/FooDir/x.cpp", "Foo\n");
  WriteFile(dir / "secret/Foo.txt", std::string(kSecret));
  MakeFolders(dir / "FooApp/links");
  const struct {
    const char* name;
    std::string target;    // as laid out in the dropped folder
    std::string expected;  // as the mirror's link must hold it
  } cases[] = {
      {"file-relative", "../Foo.cpp", "../Bar.cpp"},
      {"file-absolute", dir / "FooApp/Foo.cpp", dir / "BarApp/Bar.cpp"},
      {"folder-relative", "../FooDir", "../BarDir"},
      {"folder-absolute", dir / "FooApp/FooDir", dir / "BarApp/BarDir"},
      {"the-dropped-folder", dir / "FooApp", dir / "BarApp"},
      {"outside-relative", "../../secret/Foo.txt", "../../secret/Foo.txt"},
      {"outside-absolute", dir / "secret/Foo.txt", dir / "secret/Foo.txt"},
      {"outside-folder", dir / "secret", dir / "secret"},
      {"dangling", "FooMissing", "BarMissing"},
      {"environ", "/proc/self/environ", "/proc/self/environ"},
  };
  for (const auto& c : cases) Link(c.target, dir / ("FooApp/links/" + std::string(c.name)));
  for (const int jobs : {1, 4}) {
    SCOPED_TRACE("jobs " + std::to_string(jobs));
    DropOptions options;
    options.jobs = jobs;
    const auto r = Drop({dir / "FooApp"}, {.options = &options});
    EXPECT_EQ(r.outcome.end, DropEnd::kFinished);
    EXPECT_EQ(r.outcome.copied, static_cast<int>(std::size(cases)));
    EXPECT_EQ(r.outcome.failures, 0);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      const std::string link = dir / ("BarApp/links/" + std::string(c.name));
      struct stat st;
      ASSERT_EQ(::lstat(link.c_str(), &st), 0);
      EXPECT_TRUE(S_ISLNK(st.st_mode));
      EXPECT_EQ(TargetOf(link), c.expected);
    }
    EXPECT_EQ(ReadFile(dir / "BarApp/BarDir/x.cpp"), "Bar\n");
    EXPECT_TRUE(FilesHolding(dir / "BarApp", kSecret).empty());
    EXPECT_TRUE(FilesHolding(dir / "BarApp", "environ-mark-never-copied").empty());
    fs::remove_all(dir / "BarApp");
  }
  ::unsetenv("ZANDREL_LINK_MARK");
}

// A host that runs `act` once, at the first variant question, then answers it.
class SwappingHost final : public DropHost {
 public:
  explicit SwappingHost(std::function<void()> act) : act_(std::move(act)) {}
  void ReadFields(DropFields& fields) override {
    fields.from = "Foo";
    fields.to = "Bar";
  }
  void AppendLog(std::string_view) override {}
  std::optional<PromptChoice> VariantPrompt(std::string_view) override {
    if (act_) std::exchange(act_, nullptr)();
    return PromptChoice::kReplaceAll;
  }
  void Notice(std::string_view) override {}
  void ReportFailure(const Status& failure) override { failures.push_back(failure); }
  bool asked() const { return !act_; }

  std::vector<Status> failures;

 private:
  std::function<void()> act_;
};

// Drops `folder` one file at a time through `host`.
DropOutcome DropOneAtATime(FileSystem& files, const FileTypeTable& table, DropHost& host,
                           const std::string& folder) {
  const FileTypeSnapshot snapshot = TakeSnapshot(table);
  DropOptions options;
  options.jobs = 1;
  DropFields fields;
  const std::vector<std::string> paths = {folder};
  return OnDropFiles(DropContext{files, host, snapshot, &options}, fields, paths);
}

TEST_F(SourceLinksTest, ASourceFolderSwappedForALinkAtAQuestionLeadsNowhereOutside) {
  // a.cpp asks (a variant); sub is walked after it, once swapped for a link to `outside`.
  WriteFile(dir / "FooApp/a.cpp", "FoO\n");
  WriteFile(dir / "FooApp/sub/b.cpp", "Foo\n");
  WriteFile(dir / "outside/b.cpp", std::string(kSecret));
  WriteFile(dir / "outside/c.cpp", std::string(kSecret));
  SwappingHost swapping([&] {
    ASSERT_EQ(::rename((dir / "FooApp/sub").c_str(), (dir / "away").c_str()), 0);
    Link(dir / "outside", dir / "FooApp/sub");
  });
  const DropOutcome outcome = DropOneAtATime(*fs, table, swapping, dir / "FooApp");
  ASSERT_TRUE(swapping.asked());
  EXPECT_TRUE(FilesHolding(dir / "BarApp", kSecret).empty());
  EXPECT_FALSE(testing::Exists(dir / "BarApp/sub/b.cpp"));
  EXPECT_FALSE(testing::Exists(dir / "BarApp/sub/c.cpp"));
  // The listing refused is a failure of the batch, named to the user.
  EXPECT_GE(outcome.failures, 1);
  ASSERT_FALSE(swapping.failures.empty());
  EXPECT_EQ(swapping.failures[0].path(), dir / "FooApp/sub");
}

TEST_F(SourceLinksTest, ADroppedFolderWhoseParentIsSwappedIsStillReadFromItself) {
  // The dropped folder is p/FooApp; at the question p and a link to `evil` trade places.
  WriteFile(dir / "p/FooApp/a.cpp", "FoO\n");
  WriteFile(dir / "p/FooApp/sub/b.cpp", "Foo\n");
  WriteFile(dir / "evil/FooApp/sub/b.cpp", std::string(kSecret));
  WriteFile(dir / "evil/FooApp/sub/c.cpp", std::string(kSecret));
  SwappingHost swapping([&] {
    ASSERT_EQ(::rename((dir / "p").c_str(), (dir / "p-away").c_str()), 0);
    Link(dir / "evil", dir / "p");
  });
  const DropOutcome outcome = DropOneAtATime(*fs, table, swapping, dir / "p/FooApp");
  ASSERT_TRUE(swapping.asked());
  EXPECT_EQ(outcome.end, DropEnd::kFinished);
  // The batch read and wrote the folders it held, wherever they are now.
  EXPECT_EQ(ReadFile(dir / "p-away/BarApp/sub/b.cpp"), "Bar\n");
  EXPECT_FALSE(testing::Exists(dir / "p-away/BarApp/sub/c.cpp"));
  EXPECT_TRUE(FilesHolding(dir / "p-away", kSecret).empty());
  EXPECT_FALSE(testing::Exists(dir / "evil/BarApp"));
}

TEST_F(SourceLinksTest, ALinkAStoppedBatchMadeIsRemovedAsALink) {
  WriteFile(dir / "keep.txt", "the user's own\n");
  WriteFile(dir / "FooApp/z.cpp", "FoO\n");  // asks; the answer cancels the batch
  Link(dir / "keep.txt", dir / "FooApp/a-link");
  const auto r = Drop({dir / "FooApp"}, {.answers = {2}});
  ASSERT_EQ(r.outcome.end, DropEnd::kCancelled);
  const auto link =
      std::find_if(r.outcome.created.begin(), r.outcome.created.end(),
                   [&](const CreatedEntry& e) { return e.path == dir / "BarApp/a-link"; });
  ASSERT_NE(link, r.outcome.created.end());
  EXPECT_TRUE(link->link);
  const std::vector<RemovalStep> steps = RemoveCreated(*fs, r.outcome.created);
  for (const RemovalStep& step : steps) {
    SCOPED_TRACE(step.entry.path);
    EXPECT_EQ(step.result, RemovalResult::kRemoved);
  }
  struct stat st;
  EXPECT_NE(::lstat((dir / "BarApp/a-link").c_str(), &st), 0);
  EXPECT_EQ(ReadFile(dir / "keep.txt"), "the user's own\n");
}

TEST_F(SourceLinksTest, AMirrorFolderIsNeverMoreOpenThanItsSource) {
  const mode_t mask = ::umask(022);
  for (const mode_t mode : {0700, 0750, 0755, 0711}) {
    SCOPED_TRACE(std::to_string(mode));
    WriteFile(dir / "FooApp/sub/Foo.cpp", "Foo\n");
    ASSERT_EQ(::chmod((dir / "FooApp/sub/Foo.cpp").c_str(), 0644), 0);
    ASSERT_EQ(::chmod((dir / "FooApp/sub").c_str(), mode), 0);
    ASSERT_EQ(::chmod((dir / "FooApp").c_str(), mode), 0);
    const auto r = Drop({dir / "FooApp"});
    ASSERT_EQ(r.outcome.end, DropEnd::kFinished);
    for (const char* folder : {"BarApp", "BarApp/sub"}) {
      SCOPED_TRACE(folder);
      struct stat st;
      ASSERT_EQ(::stat((dir / folder).c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, mode & ~mode_t{022});
    }
    EXPECT_EQ(ReadFile(dir / "BarApp/sub/Bar.cpp"), "Bar\n");
    fs::remove_all(dir / "BarApp");
  }
  ::umask(mask);
}

}  // namespace
}  // namespace zandrel
