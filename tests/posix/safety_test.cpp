// What a drop must never do, tried as a hostile user would: write through a link, onto a source,
// outside what the drop names, or lose an existing file on a fault; and what a stopped batch may
// remove.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <functional>

#include "drop/drop_files.h"
#include "drop/remove_created.h"
#include "platform/testing/faulty_file_system.h"
#include "tests/support/drop_fixture.h"
#include "tests/support/expected_log.h"

namespace zandrel {
namespace {

using testing::DropFixture;
using testing::DropRequest;
using testing::Exists;
using testing::ExpectedLog;
using testing::ListTree;
using testing::MakeFolders;
using testing::NamesIn;
using testing::ReadFile;
using testing::WriteFile;

class SafetyTest : public DropFixture {
 protected:
  // Drops the folder FooApp through `through` instead of the fixture's host, stopped when
  // `stop` turns true; the fields end with the log.
  DropOutcome DropFooAppThrough(DropHost& through, DropFields& fields,
                                const std::atomic<bool>* stop = nullptr) {
    const FileTypeSnapshot snapshot = TakeSnapshot(table);
    const std::vector<std::string> paths = {dir / "FooApp"};
    return OnDropFiles(DropContext{*fs, through, snapshot, nullptr, stop}, fields, paths);
  }
};

// A failed assertion returns from this helper only; the calling test is marked failed but goes on.
// The target need not exist, which is what makes a dangling link possible.
void Link(const std::string& target, const std::string& link) {
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0) << link;
}

// No temporary of a replacing write is left in `folder` or below it.
void ExpectNoTemporaries(const std::string& folder) {
  // The search runs over the whole listing as one text, so a match at any depth counts, and the
  // listing is printed to show where.
  const std::string tree = ListTree(folder);
  EXPECT_EQ(tree.find(".zandrel-"), std::string::npos) << tree;
}

// Each output name, the source's name with "$" in front, is taken beforehand by something that is
// not a regular file. Both drops have to fail, and nothing may reach what a link points to. A FIFO
// matters because a plain open for writing would wait for a reader.
TEST_F(SafetyTest, SingleFileOutputsNeverGoThroughALink) {
  WriteFile(dir / "outside/target.txt", "target");
  const struct {
    const char* label;
    std::function<void(const std::string& output)> make;
  } cases[] = {
      {"a link to a file", [&](const std::string& o) { Link(dir / "outside/target.txt", o); }},
      {"a dangling link", [&](const std::string& o) { Link(dir / "outside/missing.txt", o); }},
      {"a FIFO", [](const std::string& o) { ASSERT_EQ(::mkfifo(o.c_str(), 0644), 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A folder for each case, named by its label, keeps the outputs of one case from standing in
    // the way of the next.
    const std::string folder = dir / c.label;
    for (const char* name : {"a.txt", "b.ico"}) {
      WriteFile(folder + "/" + name, "Foo");
      c.make(folder + "/$" + name);
    }
    const auto r = Drop({folder + "/a.txt", folder + "/b.ico"});
    EXPECT_EQ(r.outcome.failures, 2);
    EXPECT_EQ(ReadFile(dir / "outside/target.txt"), "target");
    // Writing through the dangling link would have created this file, so its absence is the proof
    // for that case.
    EXPECT_FALSE(Exists(dir / "outside/missing.txt"));
    for (const Status& failure : host->failures) EXPECT_EQ(failure.action(), FsAction::kWrite);
    ExpectNoTemporaries(folder);
  }
}

TEST_F(SafetyTest, AnExistingOutputIsReplacedNotWrittenInPlace) {
  // $a.txt is a hard link to keep.txt, and BarApp/x.cpp one to FooApp/y.cpp, another source:
  // writing in place would change them too.
  WriteFile(dir / "s/a.txt", "Foo\n");
  WriteFile(dir / "s/keep.txt", "kept\n");
  // Both names share one inode. A replacement gives $a.txt a new inode and leaves keep.txt with
  // the old one; truncating and writing would turn keep.txt into "Bar\n".
  ASSERT_EQ(::link((dir / "s/keep.txt").c_str(), (dir / "s/$a.txt").c_str()), 0);
  WriteFile(dir / "FooApp/x.cpp", "Foo x\n");
  WriteFile(dir / "FooApp/y.cpp", "Foo y\n");
  MakeFolders(dir / "BarApp");
  ASSERT_EQ(::link((dir / "FooApp/y.cpp").c_str(), (dir / "BarApp/x.cpp").c_str()), 0);
  Drop({dir / "s/a.txt"});
  EXPECT_EQ(ReadFile(dir / "s/$a.txt"), "Bar\n");
  EXPECT_EQ(ReadFile(dir / "s/keep.txt"), "kept\n");
  const auto r = Drop({dir / "FooApp"});
  EXPECT_EQ(r.outcome.end, DropEnd::kFinished);
  EXPECT_EQ(ReadFile(dir / "BarApp/x.cpp"), "Bar x\n");
  // Had BarApp/x.cpp been written in place, this source would now read "Bar x\n".
  EXPECT_EQ(ReadFile(dir / "FooApp/y.cpp"), "Foo y\n");
  ExpectNoTemporaries(dir.path());
}

TEST_F(SafetyTest, AFaultOrACancelLeavesAnExistingOutputWhole) {
  WriteFile(dir / "s/s.txt", "Foo one\nFoO two\n");
  WriteFile(dir / "s/$s.txt", "a complete earlier output\n");
  WriteFile(dir / "s/t.ico", "icon");
  WriteFile(dir / "s/$t.ico", "earlier icon");
  FaultyFileSystem full_disk(*fs);
  full_disk.FailOp(FsOp::kWrite, 0, true);
  const struct {
    const char* label;
    DropRequest request;
  } cases[] = {
      {"cancelled at the question", {.answers = {2}}},
      {"every write fails (a full disk)", {.answers = {6}, .fs = &full_disk}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Drop({dir / "s/s.txt"}, c.request);
    EXPECT_EQ(ReadFile(dir / "s/$s.txt"), "a complete earlier output\n");
  }
  ExpectNoTemporaries(dir.path());
}

TEST_F(SafetyTest, TheMirrorNeverGoesThroughALink) {
  WriteFile(dir / "decoy/keep.txt", "decoy");
  const struct {
    const char* label;
    std::function<void(const std::string& mirror)> make;
    bool refused;  // the batch is refused; else the mirror's other files are written
  } cases[] = {
      {"the mirror folder is a link",
       [&](const std::string& mirror) { Link(dir / "decoy", mirror); }, true},
      {"a folder of an existing mirror is a link",
       [&](const std::string& mirror) {
         MakeFolders(mirror);
         Link(dir / "decoy", mirror + "/sub");
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string here = dir / c.label;
    WriteFile(here + "/FooApp/a.cpp", "Foo\n");
    WriteFile(here + "/FooApp/sub/b.cpp", "Foo\n");
    WriteFile(here + "/FooApp/sub/c.ico", "icon");
    c.make(here + "/BarApp");
    const auto r = Drop({here + "/FooApp"});
    if (c.refused) {
      EXPECT_EQ(r.log, ExpectedLog().FolderRefused());
      EXPECT_TRUE(host->mirrors_existing.empty());
    } else {
      EXPECT_EQ(ReadFile(here + "/BarApp/a.cpp"), "Bar\n");
      EXPECT_GE(r.outcome.failures, 1);
    }
    EXPECT_EQ(NamesIn(dir / "decoy"), std::vector<std::string>{"keep.txt"});
  }
}

// A host that runs `act` once, when the batch has made `at` folders and files.
class ActingHost final : public DropHost {
 public:
  ActingHost(int at, std::function<void()> act) : at_(at), act_(std::move(act)) {}
  void ReadFields(DropFields& fields) override {
    fields.from = "Foo";
    fields.to = "Bar";
  }
  void AppendLog(std::string_view) override {}
  std::optional<PromptChoice> VariantPrompt(std::string_view) override {
    return PromptChoice::kCancel;
  }
  void Notice(std::string_view) override {}
  void Progress(const BatchProgress& progress) override {
    if (progress.created == at_ && act_) std::exchange(act_, nullptr)();
  }

 private:
  int at_;
  std::function<void()> act_;
};

TEST_F(SafetyTest, AFolderSwappedForALinkMidBatchCannotRedirectIt) {
  // 2,000 files in one folder; after 200 of them the mirror's folder and a link to a decoy
  // trade places.
  for (int i = 0; i < 2000; ++i)
    WriteFile(dir / ("FooApp/sub/f" + std::to_string(i) + ".cpp"), "Foo\n");
  MakeFolders(dir / "decoy");
  Link(dir / "decoy", dir / "swap");
  ActingHost acting(200, [&] {
    ASSERT_EQ(::syscall(SYS_renameat2, AT_FDCWD, (dir / "BarApp/sub").c_str(), AT_FDCWD,
                        (dir / "swap").c_str(), RENAME_EXCHANGE),
              0);
  });
  DropFields fields;
  DropFooAppThrough(acting, fields);
  EXPECT_TRUE(NamesIn(dir / "decoy").empty());
  // What the batch wrote after the swap went into its own folder, wherever that is now.
  EXPECT_EQ(NamesIn(dir / "swap").size(), 2000u);
}

TEST_F(SafetyTest, AStopFromOutsideEndsTheBatchAsACancel) {
  for (int i = 0; i < 50; ++i) WriteFile(dir / ("FooApp/f" + std::to_string(i) + ".cpp"), "Foo\n");
  std::atomic<bool> stop{false};
  ActingHost acting(10, [&] { stop = true; });
  DropFields fields;
  const DropOutcome outcome = DropFooAppThrough(acting, fields, &stop);
  EXPECT_EQ(outcome.end, DropEnd::kCancelled);
  EXPECT_EQ(fields.result_log, ExpectedLog().FolderCancelled());
  EXPECT_EQ(outcome.created.size(), 10u);
}

TEST_F(SafetyTest, ACancelledQuestionAboutAnExistingMirrorWritesNothing) {
  WriteFile(dir / "FooApp/ReadMe.txt", "Foo\n");
  WriteFile(dir / "BarApp/ReadMe.txt", "the user's edit\n");
  const std::string before = ListTree(dir.path());
  testing::RecordingHost asking("Foo", "Bar");
  asking.overwrite_mirror = false;
  DropFields fields;
  const DropOutcome outcome = DropFooAppThrough(asking, fields);
  EXPECT_EQ(outcome.end, DropEnd::kCancelled);
  EXPECT_EQ(asking.mirrors_existing, std::vector<std::string>{dir / "BarApp"});
  EXPECT_EQ(ListTree(dir.path()), before);
  EXPECT_EQ(ReadFile(dir / "BarApp/ReadMe.txt"), "the user's edit\n");
}

TEST_F(SafetyTest, RemovalTakesOnlyWhatNobodyChanged) {
  WriteFile(dir / "FooApp/a.cpp", "Foo\n");
  WriteFile(dir / "FooApp/b.cpp", "Foo\n");
  WriteFile(dir / "FooApp/c.cpp", "Foo\n");
  WriteFile(dir / "FooApp/sub/d.cpp", "Foo\n");
  WriteFile(dir / "FooApp/z.cpp", "FoO\n");
  WriteFile(dir / "decoy/d.cpp", "the decoy's own\n");
  // The odd spelling in z.cpp brings up the question, and the cancel there leaves the files
  // already converted for the removal to judge. BarApp/sub/d.cpp must be among them, as it is read
  // under its new name at the end.
  const auto r = Drop({dir / "FooApp"}, {.answers = {2}});
  ASSERT_EQ(r.outcome.end, DropEnd::kCancelled);
  // a.cpp grew after the batch closed it; b.cpp was deleted and made anew (its inode may be
  // reused); BarApp/sub was swapped for a link to a folder with a d.cpp of its own.
  WriteFile(dir / "BarApp/a.cpp", "Bar\nthe user's line\n");
  ASSERT_EQ(::unlink((dir / "BarApp/b.cpp").c_str()), 0);
  ::usleep(10000);
  // The new b.cpp has the same name, size and bytes as the batch's, and perhaps its inode; the
  // short wait before it gives it a later time, which is then what can tell them apart.
  WriteFile(dir / "BarApp/b.cpp", "Bar\n");
  ASSERT_EQ(::rename((dir / "BarApp/sub").c_str(), (dir / "moved").c_str()), 0);
  Link(dir / "decoy", dir / "BarApp/sub");
  const std::vector<RemovalStep> steps = RemoveCreated(*fs, r.outcome.created);
  for (const RemovalStep& step : steps) {
    SCOPED_TRACE(step.entry.path);
    // Every other entry among the steps must be kept, whatever the reason given.
    const bool expected_gone =
        step.entry.path == dir / "BarApp/c.cpp" || step.entry.path == dir / "BarApp/z.cpp";
    EXPECT_EQ(step.result == RemovalResult::kRemoved, expected_gone);
  }
  EXPECT_EQ(ReadFile(dir / "BarApp/a.cpp"), "Bar\nthe user's line\n");
  EXPECT_TRUE(Exists(dir / "BarApp/b.cpp"));
  EXPECT_FALSE(Exists(dir / "BarApp/c.cpp"));
  // The path BarApp/sub/d.cpp now leads here, so a removal that followed the link would delete
  // this file. The batch's own d.cpp stays too, under the folder's new name.
  EXPECT_EQ(ReadFile(dir / "decoy/d.cpp"), "the decoy's own\n");
  EXPECT_EQ(ReadFile(dir / "moved/d.cpp"), "Bar\n");
}

}  // namespace
}  // namespace zandrel
