#include "drop/folder_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <sstream>
#include <thread>
#include <tuple>

#include "drop/drop_files.h"
#include "drop/messages.h"
#include "drop/remove_created.h"
#include "engine/format_text.h"
#include "engine/messages.h"
#include "platform/testing/faulty_file_system.h"
#include "tests/support/drop_fixture.h"
#include "tests/support/expected_log.h"

namespace zandrel {
namespace {

using testing::CountsOf;
using testing::DropFixture;
using testing::Exists;
using testing::ExpectedLog;
using testing::ListTree;
using testing::MakeFolders;
using testing::OutcomeCounts;
using testing::ReadFile;
using testing::RecordingHost;
using testing::WriteFile;

using FolderTreeTest = DropFixture;

// The log of a finished batch that mirrored into `shown`, creating `count` folders and files.
std::string Done(const std::string& shown, int count) {
  return ExpectedLog().FolderDone(shown, count).Done();
}

TEST_F(FolderTreeTest, MirrorsTheTreeBesideTheFolder) {
  WriteFile(dir / "work/FooApp/FooApp.cpp", "// FooApp\r\nint foo;\r\n");
  WriteFile(dir / "work/FooApp/FooApp.h", "#define FOO 1\n");
  WriteFile(dir / "work/FooApp/readme.md", "Foo");
  WriteFile(dir / "work/FooApp/res/FooApp.ico", std::string("\0\0\1\0Foo", 7));
  const std::string before = ListTree(dir / "work/FooApp");
  const auto r = Drop({dir / "work/FooApp"});
  EXPECT_EQ(r.log, Done(dir / "work/BarApp", 5));
  EXPECT_EQ(CountsOf(r.outcome),
            (OutcomeCounts{.end = DropEnd::kFinished, .converted = 2, .copied = 1, .skipped = 1}));
  EXPECT_EQ(ListTree(dir / "work/BarApp"), "BarApp.cpp\nBarApp.h\nres/\nres/BarApp.ico\n");
  EXPECT_EQ(ReadFile(dir / "work/BarApp/BarApp.cpp"), "// BarApp\r\nint bar;\r\n");
  EXPECT_EQ(ReadFile(dir / "work/BarApp/BarApp.h"), "#define BAR 1\n");
  EXPECT_EQ(ReadFile(dir / "work/BarApp/res/BarApp.ico"), std::string("\0\0\1\0Foo", 7));
  EXPECT_EQ(ListTree(dir / "work/FooApp"), before);
  EXPECT_EQ(host->notices(), std::vector<std::string>{std::string(drop_text::kFolderNotice)});
}

TEST_F(FolderTreeTest, EmptyFolderAndParentNames) {
  MakeFolders(dir / "FooApp");
  EXPECT_EQ(Drop({dir / "FooApp"}).log, Done(dir / "BarApp", 1));
  EXPECT_TRUE(Exists(dir / "BarApp"));
  // Only the part below the parent is converted; the log names the folder made.
  WriteFile(dir / "Foo/work/FooApp/a.txt", "x");
  EXPECT_EQ(Drop({dir / "Foo/work/FooApp"}).log, Done(dir / "Foo/work/BarApp", 2));
  EXPECT_TRUE(Exists(dir / "Foo/work/BarApp/a.txt"));
  EXPECT_FALSE(Exists(dir / "Bar"));
}

TEST_F(FolderTreeTest, AMirrorThatWouldBeItsSourceIsRefusedBeforeAnythingIsWritten) {
  // The folder's name lacks `from`: the mirror would be the folder itself, and its files would be
  // written over their sources (Zed.txt with "Zed one", say). "_" keeps `from` out of the
  // temporary folder's own name.
  const struct {
    const char* label;
    std::string from, to;
  } cases[] = {
      {"a file would land on another source", "Abc_", "Zed_"},
      {"outputs would land in folders walked later", "Foo_", "FooX_"},
      {"a name maps onto itself", "cpp_", "cxx_"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string top = c.label;
    WriteFile(dir / (top + "/Proj/" + c.from + ".txt"), c.from + " one\n");
    WriteFile(dir / (top + "/Proj/" + c.to + ".txt"), c.to + " one\n");
    WriteFile(dir / (top + "/Proj/" + c.from + "/a.cpp"), c.from + " x\n");
    const std::string before = ListTree(dir / top);
    const auto r = Drop({dir / (top + "/Proj")}, {.from = c.from, .to = c.to});
    EXPECT_EQ(r.log, ExpectedLog().FolderRefused());
    EXPECT_EQ(r.outcome.end, DropEnd::kRefused);
    EXPECT_EQ(ListTree(dir / top), before);
    EXPECT_EQ(ReadFile(dir / (top + "/Proj/" + c.to + ".txt")), c.to + " one\n");
    // One notice says why, naming the folder and `from`; none says the source will be overwritten.
    ASSERT_EQ(host->notices().size(), 2u);
    EXPECT_NE(host->notices()[1].find(dir / (top + "/Proj")), std::string::npos);
    EXPECT_NE(host->notices()[1].find(c.from), std::string::npos);
    EXPECT_TRUE(host->mirrors_existing.empty());
  }
}

// A mirror that would be its own folder is refused with the reason that holds: FROM and TO are the
// same, the name holds FROM only in a form that converts onto itself, or it lacks FROM.
TEST_F(FolderTreeTest, AMirrorOntoItsFolderNamesTheRealCause) {
  const struct {
    const char* label;
    std::string folder, from, to;
    std::string notice;
  } cases[] = {
      {"FROM and TO are the same", "Foo", "Foo", "Foo",
       FormatText(drop_text::kMirrorSameNamesNotice, {"Foo", dir / "Foo"})},
      {"FROM and TO differ in case only", "FOOAPP", "FooApp", "FOOAPP",
       FormatText(drop_text::kMirrorSameNameNotice, {dir / "FOOAPP", "FooApp"})},
      {"the name lacks FROM", "Proj", "Foo", "Bar",
       FormatText(drop_text::kMirrorIsSourceNotice,
                  {dir / "Proj", "Foo", "Foo", dir / std::string("Foo")})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    WriteFile(dir / (c.folder + "/x.cpp"), "Foo\n");
    const auto r = Drop({dir / c.folder}, {.from = c.from, .to = c.to});
    EXPECT_EQ(r.log, ExpectedLog().FolderRefused());
    ASSERT_EQ(host->notices().size(), 2u);
    EXPECT_EQ(host->notices()[1], c.notice);
  }
}

TEST_F(FolderTreeTest, NamesWithASeparatorAreRefusedBeforeAnything) {
  WriteFile(dir / "w/FooApp/x.cpp", "FooApp\n");
  WriteFile(dir / "outside/keep.cpp", "mine\n");
  const std::string before = ListTree(dir.path());
  const struct {
    const char* from;
    const char* to;
  } cases[] = {{"FooApp", "FooApp/sub"},
               {"FooApp", "../../outside"},
               {"/", "x"},
               {"Foo", "a/b"},
               {"w/Foo", "Bar"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    const auto r = Drop({dir / "w/FooApp"}, {.from = c.from, .to = c.to});
    EXPECT_EQ(r.outcome.end, DropEnd::kRefused);
    EXPECT_EQ(host->notices(),
              std::vector<std::string>{std::string(drop_text::kSeparatorInNamesNotice)});
    EXPECT_EQ(ListTree(dir.path()), before);
  }
}

TEST_F(FolderTreeTest, ANewNameThatIsNoNameIsRefusedForThatEntry) {
  // "Foo" alone becomes "." or "..": such an entry is refused, the rest goes on.
  WriteFile(dir / "FooApp/Foo/inner.txt", "Foo\n");
  WriteFile(dir / "FooApp/sub/Foo", "y");
  WriteFile(dir / "FooApp/ok.cpp", "Foo\n");
  for (const char* to : {".", ".."}) {
    SCOPED_TRACE(to);
    const auto r = Drop({dir / "FooApp"}, {.from = "Foo", .to = to, .options = nullptr});
    EXPECT_GE(r.outcome.failures, 1);
    EXPECT_FALSE(Exists(dir / "inner.txt"));
    EXPECT_FALSE(Exists(dir / "FooApp/inner.txt"));
    EXPECT_EQ(ReadFile(dir / "FooApp/Foo/inner.txt"), "Foo\n");
    EXPECT_EQ(ReadFile(dir / "FooApp/sub/Foo"), "y");
    EXPECT_TRUE(Exists(dir / (std::string(to) + "App/ok.cpp")));
    for (const Status& failure : host->failures) {
      EXPECT_NE(failure.reason().find(std::string("\"") + to + "\""), std::string::npos)
          << failure.ToString();
    }
  }
}

TEST_F(FolderTreeTest, NewPathOntoItsSourceRefusesTheBatch) {
  // Both folder names lack `from`: the batch is refused before anything is written.
  WriteFile(dir / "Proj/Foo.cpp", "Foo\n");
  WriteFile(dir / "Proj/logo.ico", "icon");
  WriteFile(dir / "Proj/notes.txt", "Foo notes\n");
  const auto r = Drop({dir / "Proj"});
  EXPECT_EQ(r.log, ExpectedLog().FolderRefused());
  EXPECT_EQ(r.outcome.end, DropEnd::kRefused);
  EXPECT_FALSE(Exists(dir / "Proj/Bar.cpp"));
  EXPECT_EQ(ReadFile(dir / "Proj/logo.ico"), "icon");
  EXPECT_EQ(ReadFile(dir / "Proj/notes.txt"), "Foo notes\n");
}

TEST_F(FolderTreeTest, StopDeepInTheTreeEndsEveryLevel) {
  WriteFile(dir / "FooApp/a/b/c/deep.cpp", "Foo FOO\n");
  WriteFile(dir / "FooApp/a/b/c/variant.cpp", "fOO\n");
  WriteFile(dir / "FooApp/a/z.cpp", "Foo\n");
  WriteFile(dir / "FooApp/b.cpp", "Foo\n");
  const auto r = Drop({dir / "FooApp"}, {.answers = {2}});
  EXPECT_EQ(r.log, ExpectedLog().FolderCancelled());
  EXPECT_EQ(CountsOf(r.outcome), (OutcomeCounts{.end = DropEnd::kCancelled, .converted = 1}));
  ASSERT_EQ(host->questions().size(), 1u);
  EXPECT_EQ(host->questions()[0],
            FormatText(engine_text::kFolderQuestion, {dir / "FooApp/a/b/c/variant.cpp", "fOO"}));
  EXPECT_TRUE(Exists(dir / "BarApp/a/b/c/deep.cpp"));
  EXPECT_TRUE(Exists(dir / "BarApp/a/b/c/variant.cpp"));  // partial output stays
  EXPECT_FALSE(Exists(dir / "BarApp/a/z.cpp"));
  EXPECT_FALSE(Exists(dir / "BarApp/b.cpp"));
}

TEST_F(FolderTreeTest, AFolderOfVersionControlIsCopiedWholeAsItIs) {
  // What version control keeps is copied byte for byte under its own names, whatever the table,
  // the patterns or a .gitignore say; the project's files around it are converted as ever.
  const std::string index("DIRC\0\0\0\2FooApp.cpp\0", 19);
  const struct {
    std::string source;  // below FooApp, kept as it is in the mirror
    std::string bytes;
  } kept[] = {
      {".git/HEAD", "ref: refs/heads/FooApp\n"},
      {".git/config", "[remote \"origin\"]\n\turl = https://example.org/FooApp.git\n"},
      {".git/refs/heads/FooApp", "0123456789abcdef\n"},
      {".git/index", index},
      {".git/info/notes.txt", "FooApp\r\n"},  // a listed text type, and .gitignore's *.txt
      {".svn/FooApp.cpp", "// FooApp\n"},
      {"sub/.git", "gitdir: ../.git/modules/FooApp\n"},
      {"sub/CVS/Entries", "/FooApp.cpp/1.1///\n"},
  };
  for (const auto& k : kept) WriteFile(dir / ("FooApp/" + k.source), k.bytes);
  WriteFile(dir / "FooApp/FooApp.cpp", "// FooApp\n");
  WriteFile(dir / "FooApp/.gitignore", "*.txt\n");
  DropOptions options;
  options.gitignore = true;
  options.exclude.Add("HEAD");
  options.exclude.Add("Entries");
  const auto r = Drop({dir / "FooApp"}, {.options = &options});
  EXPECT_EQ(r.outcome.end, DropEnd::kFinished);
  for (const auto& k : kept) {
    SCOPED_TRACE(k.source);
    EXPECT_EQ(ReadFile(dir / ("BarApp/" + k.source)), k.bytes);
  }
  EXPECT_EQ(ReadFile(dir / "BarApp/BarApp.cpp"), "// BarApp\n");
  EXPECT_FALSE(Exists(dir / "BarApp/.git/refs/heads/BarApp"));
  EXPECT_FALSE(Exists(dir / "BarApp/.svn/BarApp.cpp"));
}

TEST_F(FolderTreeTest, OnlyTheFoldersOfVersionControlAreKeptWhole) {
  // A file named as such a folder, and a folder whose name only holds one, are the project's.
  WriteFile(dir / "FooApp/CVS", "FooApp\n");
  WriteFile(dir / "FooApp/FooApp.git/FooApp.cpp", "FooApp\n");
  WriteFile(dir / "FooApp/git/FooApp.h", "FooApp\n");
  DropOptions options;
  options.unlisted = UnlistedRule::kText;
  Drop({dir / "FooApp"}, {.options = &options});
  EXPECT_EQ(ReadFile(dir / "BarApp/CVS"), "BarApp\n");
  EXPECT_EQ(ReadFile(dir / "BarApp/BarApp.git/BarApp.cpp"), "BarApp\n");
  EXPECT_EQ(ReadFile(dir / "BarApp/git/BarApp.h"), "BarApp\n");
}

TEST_F(FolderTreeTest, ARerunCountsTheFilesItReplacedApartFromThoseItCreated) {
  WriteFile(dir / "FooApp/a.cpp", "Foo\n");
  WriteFile(dir / "FooApp/b.ico", "icon");
  WriteFile(dir / "FooApp/sub/c.h", "Foo\n");
  const struct {
    const char* what;
    std::vector<std::string> added;  // source files written before the run
    int mirror_files, replaced;
  } runs[] = {
      {"a new mirror", {}, 3, 0},
      {"the same tree again", {}, 3, 3},
      {"with a new file in an existing folder and one in a new folder",
       {"d.cpp", "new/e.cpp"},
       5,
       3},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.what);
    for (const std::string& path : run.added) WriteFile(dir / ("FooApp/" + path), "Foo\n");
    const auto r = Drop({dir / "FooApp"});
    EXPECT_EQ(r.outcome.end, DropEnd::kFinished);
    EXPECT_EQ(r.outcome.mirror_files, run.mirror_files);
    EXPECT_EQ(r.outcome.replaced, run.replaced);
  }
}

TEST_F(FolderTreeTest, EachFileIsAskedAnew) {
  WriteFile(dir / "FooApp/1.cpp", "fOO fOO\n");
  WriteFile(dir / "FooApp/2.cpp", "fOO\n");
  EXPECT_EQ(Drop({dir / "FooApp"}, {.answers = {1, 6}}).log, Done(dir / "BarApp", 3));
  EXPECT_EQ(host->questions().size(), 2u);
  EXPECT_EQ(ReadFile(dir / "BarApp/1.cpp"), "Bar Bar\n");
}

TEST_F(FolderTreeTest, ExtensionIsTakenFromTheNewPath) {
  WriteFile(dir / "Tool/Main.cpp", "cpp\n");
  WriteFile(dir / "Tool/x.txt", "cpp\n");
  // Main.cpp becomes Main.cxx, an unlisted type; x.txt maps onto itself and refuses the batch.
  EXPECT_EQ(Drop({dir / "Tool"}, {.from = "cpp", .to = "cxx"}).log, ExpectedLog().FolderRefused());
  EXPECT_FALSE(Exists(dir / "Tool/Main.cxx"));
}

TEST_F(FolderTreeTest, RefusedNamesAreLeftOutButWalked) {
  // fOO_foO holds two different variants; Fooo_fOO only one, taken on first sight.
  WriteFile(dir / "FooApp/fOO_foO/x.cpp", "Foo\n");
  WriteFile(dir / "FooApp/Fooo_fOO/y.cpp", "Foo\n");
  EXPECT_EQ(Drop({dir / "FooApp"}).log, Done(dir / "BarApp", 3));
  EXPECT_EQ(ListTree(dir / "BarApp"), "Baro_Bar/\nBaro_Bar/y.cpp\n");
  // The refused folder shows the notice; what is below it is left out unasked.
  ASSERT_EQ(host->notices().size(), 2u);
  EXPECT_EQ(host->notices()[1], FormatText(engine_text::kAbortNotice, {"foO"}));
}

TEST_F(FolderTreeTest, TextFileIntoAMissingFolderCancels) {
  WriteFile(dir / "FooApp/sub/a.cpp", "Foo\n");
  WriteFile(dir / "BarApp/sub", "a file where the folder should go");
  const auto r = Drop({dir / "FooApp"});
  EXPECT_EQ(r.log, ExpectedLog().FolderCancelled());
  EXPECT_EQ(CountsOf(r.outcome), (OutcomeCounts{.end = DropEnd::kFailed, .failures = 1}));
  EXPECT_EQ(ReadFile(dir / "BarApp/sub"), "a file where the folder should go");
}

// A source that cannot be read is one failure: the batch goes on with the files after it and
// finishes, and no output of the failed file is left behind.
TEST_F(FolderTreeTest, ASourceThatCannotBeReadIsOneFailure) {
  WriteFile(dir / "FooApp/a.cpp", "Foo\n");
  WriteFile(dir / "FooApp/b.ico", std::string("\0Foo", 4));
  WriteFile(dir / "FooApp/c.cpp", "Foo\n");
  WriteFile(dir / "FooApp/d/e.h", "FOO\n");
  const struct {
    const char* label;
    FsOp op;
    OutcomeCounts counts;
    std::string tree;
  } cases[] = {
      {"a text file that does not open",
       FsOp::kOpenRead,
       {.end = DropEnd::kFinished, .converted = 2, .copied = 1, .failures = 1},
       "b.ico\nc.cpp\nd/\nd/e.h\n"},
      {"a text file whose read fails",
       FsOp::kRead,
       {.end = DropEnd::kFinished, .converted = 2, .copied = 1, .failures = 1},
       "b.ico\nc.cpp\nd/\nd/e.h\n"},
      {"a file that does not copy",
       FsOp::kCopy,
       {.end = DropEnd::kFinished, .converted = 3, .failures = 1},
       "a.cpp\nc.cpp\nd/\nd/e.h\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove_all(dir / "BarApp");
    FaultyFileSystem faulty(*fs);
    faulty.FailOp(c.op, 0);
    const auto r = Drop({dir / "FooApp"}, {.fs = &faulty});
    const int made = c.counts.converted + c.counts.copied + 2;  // the two folders too
    EXPECT_EQ(r.log, Done(dir / "BarApp", made));
    EXPECT_EQ(CountsOf(r.outcome), c.counts);
    EXPECT_EQ(ListTree(dir / "BarApp"), c.tree);
    EXPECT_EQ(host->failures.size(), 1u);
    EXPECT_TRUE(r.outcome.created.empty());
  }
}

// A host that holds the drop's gate once `hold_at` folders and files are made.
class HoldingHost final : public DropHost {
 public:
  HoldingHost(DropGate& gate, int hold_at) : gate_(gate), hold_at_(hold_at) {}
  void ReadFields(DropFields& fields) override {
    fields.from = "Foo";
    fields.to = "Bar";
  }
  void AppendLog(std::string_view) override {}
  void Progress(const BatchProgress& progress) override {
    if (progress.created == hold_at_) gate_.Hold();
  }
  std::optional<PromptChoice> VariantPrompt(std::string_view) override {
    return PromptChoice::kCancel;
  }
  void Notice(std::string_view) override {}

 private:
  DropGate& gate_;
  int hold_at_;
};

// A held batch waits at its next safe point: once it waits there, nothing more is begun; let go,
// it finishes; stopped while held, it keeps only what it had made when the hold took.
TEST_F(FolderTreeTest, AHeldBatchBeginsNoFileUntilItIsLetGo) {
  for (int i = 0; i < 60; ++i)
    WriteFile(dir / ("FooApp/f" + std::to_string(100 + i) + ".cpp"), "Foo\n");
  const struct {
    const char* label;
    int jobs;
    bool stop;
  } cases[] = {
      {"one at a time, let go", 1, false},
      {"one at a time, stopped", 1, true},
      {"with workers, let go", 4, false},
      {"with workers, stopped", 4, true},
  };
  FileTypeTable types;
  SetDefaultFileTypes(types);
  const FileTypeSnapshot snapshot = TakeSnapshot(types);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove_all(dir / "BarApp");
    DropGate gate;
    std::atomic<bool> stop{false};
    HoldingHost holding(gate, 10);
    DropOptions options;
    options.jobs = c.jobs;
    DropOutcome outcome;
    std::thread drop([&] {
      DropFields fields;
      const std::vector<std::string> paths = {dir / "FooApp"};
      DropContext context{*fs, holding, snapshot, &options, &stop};
      context.gate = &gate;
      outcome = OnDropFiles(context, fields, paths);
    });
    gate.WaitUntilWaiting();
    const std::string when_held = ListTree(dir / "BarApp");
    EXPECT_TRUE(gate.Held());
    if (c.stop) stop = true;
    gate.Release();
    drop.join();
    if (c.stop) {
      EXPECT_EQ(outcome.end, DropEnd::kCancelled);
      EXPECT_LT(outcome.converted, 60);
      const std::string after = ListTree(dir / "BarApp");
      std::istringstream lines(after);
      for (std::string line; std::getline(lines, line);) {
        // One at a time, the walk waiting means nothing runs: every file left was there when
        // the hold took. Workers finish the files in hand; all that stays is listed as made.
        if (c.jobs == 1) {
          EXPECT_NE(when_held.find(line + "\n"), std::string::npos) << line;
        }
        EXPECT_TRUE(std::any_of(outcome.created.begin(), outcome.created.end(),
                                [&](const CreatedEntry& e) {
                                  return e.path == dir / "BarApp" + testing::Separator() + line;
                                }))
            << line;
      }
    } else {
      EXPECT_EQ(outcome.end, DropEnd::kFinished);
      EXPECT_EQ(outcome.converted, 60);
    }
  }
}

// The folders of a chain `depth` deep below `top`, outermost first, each one "d" below the last.
std::vector<std::string> DeepChain(const std::string& top, int depth) {
  std::vector<std::string> chain = {top};
  for (int i = 0; i < depth; ++i) chain.push_back(chain.back() + testing::Separator() + "d");
  return chain;
}

// `bytes` written to `path` through `fs`, which reaches paths beyond any length limit of the
// standard streams.
void WriteThrough(FileSystem& fs, const std::string& path, std::string_view bytes) {
  auto out = fs.OpenWrite(path, 0644);
  ASSERT_TRUE(out) << out.status().ToString();
  ASSERT_TRUE((*out)->Write(bytes).ok());
  ASSERT_TRUE((*out)->Close().ok());
}

// The whole content of `path` read through `fs`; empty when it cannot be read.
std::string ReadThrough(FileSystem& fs, const std::string& path) {
  auto in = fs.OpenRead(path);
  if (!in) return {};
  std::string content;
  char buffer[4096];
  for (;;) {
    const StatusOr<std::size_t> n = (*in)->Read(buffer, sizeof buffer);
    if (!n || *n == 0) break;
    content.append(buffer, *n);
  }
  return content;
}

// Removes `file` and then each folder of `chain`, innermost first, through `fs`.
void RemoveThrough(FileSystem& fs, const std::string& file, const std::vector<std::string>& chain) {
  EXPECT_TRUE(fs.Remove(file).ok());
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) EXPECT_TRUE(fs.RemoveFolder(*it).ok());
}

TEST_F(FolderTreeTest, DeepTreesFinish) {
  const std::vector<std::string> source = DeepChain(dir / "FooApp", 1000);
  for (const std::string& folder : source) ASSERT_TRUE(fs->CreateFolder(folder).ok()) << folder;
  const std::string source_file = source.back() + testing::Separator() + "Foo.txt";
  WriteThrough(*fs, source_file, "Foo\n");
  EXPECT_EQ(Drop({dir / "FooApp"}).log, Done(dir / "BarApp", 1002));
  const std::vector<std::string> mirrored = DeepChain(dir / "BarApp", 1000);
  const std::string mirrored_file = mirrored.back() + testing::Separator() + "Bar.txt";
  EXPECT_EQ(ReadThrough(*fs, mirrored_file), "Bar\n");
  // Removed here: the temporary folder's own clean-up (std::filesystem) stops at MAX_PATH on
  // Windows.
  RemoveThrough(*fs, mirrored_file, mirrored);
  RemoveThrough(*fs, source_file, source);
}

TEST_F(FolderTreeTest, RootAndVanishedFolderCreateNothing) {
  const FileTypeSnapshot snapshot = TakeSnapshot(table);
  RecordingHost quiet("Foo", "Bar");
  const DropContext context{*fs, quiet, snapshot};
  // The root of the temporary folder's drive: "/" on POSIX, C:\ on Windows.
  const std::string root = dir.path().substr(0, dir.path().find(testing::Separator()) + 1);
  EXPECT_EQ(ConvertFolderTree(context, "", root, "Bar", "Foo").result, 0);
  EXPECT_EQ(ConvertFolderTree(context, dir.path(), dir / "gone", "Bar", "Foo").result, 0);
  EXPECT_FALSE(Exists(dir / "gone"));
}

// The progress of a batch counts the files of the folders listed so far: the total grows while
// a folder waits to be listed and is the tree's whole once none does, with or without workers.
TEST_F(FolderTreeTest, ProgressCountsTheFilesListedAheadOfThoseDone) {
  for (const char* name :
       {"a.cpp", "b.cpp", "c.bin", "sub/c.cpp", "sub/d.cpp", "sub/deep/e.cpp", "z.cpp"}) {
    WriteFile(dir / ("FooApp/" + std::string(name)), "Foo\n");
  }
  const auto tuple = [](const BatchProgress& p) {
    return std::make_tuple(p.created, p.files_done, p.files_listed, p.listing_complete);
  };
  for (const int jobs : {1, 4}) {
    SCOPED_TRACE(jobs);
    std::filesystem::remove_all(dir / "BarApp");
    DropOptions options;
    options.jobs = jobs;
    Drop({dir / "FooApp"}, {.options = &options});
    const std::vector<BatchProgress>& seen = host->progress;
    ASSERT_EQ(seen.size(), 9u);  // the mirror, its two folders and six files (c.bin left out)
    // The mirror is made once the dropped folder is listed: its four files, sub not yet.
    EXPECT_EQ(tuple(seen.front()), std::make_tuple(1, 0, 4, false));
    EXPECT_EQ(tuple(seen.back()), std::make_tuple(9, 7, 7, true));
    for (std::size_t i = 1; i < seen.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(seen[i].created, seen[i - 1].created + 1);
      EXPECT_GE(seen[i].files_done, seen[i - 1].files_done);
      EXPECT_GE(seen[i].files_listed, seen[i - 1].files_listed);
      EXPECT_LE(seen[i].files_done, seen[i].files_listed);
      EXPECT_TRUE(!seen[i - 1].listing_complete || seen[i].listing_complete);
    }
  }
}

// A removal tells each entry it took, of how many, and stops before the next once asked: what it
// had not reached stays, and a later removal takes the rest.
TEST_F(FolderTreeTest, RemovalCountsEachEntryAndStopsWhenAsked) {
  std::vector<CreatedEntry> created;
  const auto add = [&](const std::filesystem::path& path, bool folder) {
    const auto info = fs->QueryEntry(path.string());
    ASSERT_TRUE(info);
    created.push_back({path.string(), folder, info->id, info->size, info->change_time});
  };
  std::filesystem::create_directories(dir / "R");
  add(dir / "R", true);
  for (int i = 0; i < 6; ++i) {
    WriteFile(dir / ("R/f" + std::to_string(i)), "x");
    add(dir / ("R/f" + std::to_string(i)), false);
  }
  std::atomic<bool> stop{false};
  std::vector<std::pair<int, int>> told;
  RemovalControl control{&stop, [&](int done, int total) {
                           told.emplace_back(done, total);
                           if (done == 3) stop = true;
                         }};
  const std::vector<RemovalStep> first = RemoveCreated(*fs, created, control);
  EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{1, 7}, {2, 7}, {3, 7}}));
  ASSERT_EQ(first.size(), 3u);
  for (const RemovalStep& step : first) EXPECT_EQ(step.result, RemovalResult::kRemoved);
  EXPECT_EQ(ListTree(dir / "R"), "f0\nf1\nf2\n") << "the newest go first; the rest stays";
  const std::vector<RemovalStep> rest = RemoveCreated(*fs, created);
  EXPECT_EQ(rest.size(), 7u);
  EXPECT_FALSE(Exists(dir / "R"));
}

}  // namespace
}  // namespace zandrel
