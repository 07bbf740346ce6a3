// zandrel-cli on whole projects: files outside the table, exclusions, the report of what was
// left out, and a stopped batch that says (or removes) what it made.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/run_cli.h"
#include "drop/exclude_rules.h"
#include "platform/default_platform.h"
#include "platform/ini_settings_store.h"
#include "tests/support/cli_run.h"
#include "tests/support/program_text.h"
#include "tests/support/temp_dir.h"

namespace zandrel {
namespace {

using testing::CliRun;
using testing::Exists;
using testing::ListTree;
using testing::ProgramText;
using testing::ReadFile;
using testing::RunCliInProcess;
using testing::TempDir;
using testing::WithDir;
using testing::WriteFile;

// A settings file without a table, which gives the built-in one; in `dir`, beside the drops.
std::string DefaultSettings(const TempDir& dir) {
  // Written again on each call, with the same empty content. It lies beside FooApp, not in it, so
  // it never shows up in a mirror or in a count of files left out.
  WriteFile(dir / "defaults.ini", "");
  return dir / "defaults.ini";
}

// zandrel-cli --from Foo --to Bar --settings (the built-in table) `args`, in this process.
CliRun RunIn(const TempDir& dir, std::vector<std::string> args) {
  // The fixed options go in front, so a test can end its own args with the paths to convert.
  args.insert(args.begin(),
              {"zandrel-cli", "--from", "Foo", "--to", "Bar", "--settings", DefaultSettings(dir)});
  const std::unique_ptr<FileSystem> fs = DefaultFileSystem();
  return RunCliInProcess(*fs, args);
}

// The runs on a folder below print this notice first on standard error, so their exact comparisons
// start with it. ProgramText supplies it in the form the program prints.
const std::string kFolderNotice =
    ProgramText("zandrel-cli: フォルダD&Dを検出しました。\n先頭フォルダ[だけ]を一括変換します\n");

// Only FooApp.cpp is of a type in the built-in table. The other four are unlisted, which is the 4
// that the "skip" summary counts.
void MakeProject(const TempDir& dir) {
  WriteFile(dir / "FooApp/FooApp.cpp", "// Foo\n");
  WriteFile(dir / "FooApp/FooApp.vcxproj", "<Name>Foo</Name>\r\n");
  WriteFile(dir / "FooApp/Makefile", "foo: FOO\n");
  // The length is given because the text starts with a zero byte: built from the literal alone,
  // the string would be empty. That zero byte is what sets this file apart from the unlisted text
  // files.
  WriteFile(dir / "FooApp/data.bin", std::string("\0Foo", 4));
  WriteFile(dir / "FooApp/notes.md", "Foo");
}

TEST(CliProject, UnlistedFilesAreSkippedCopiedOrConvertedAsText) {
  // The three rules run on the same project. "skip" leaves the unlisted files out and reports them
  // by extension, "copy" renames them but keeps their bytes, and "text" also converts the content,
  // as in "foo: FOO" to "bar: BAR".
  const struct {
    const char* rule;
    const char* vcxproj;   // the mirror's BarApp.vcxproj, null when left out
    const char* makefile;  // the mirror's Makefile
    const char* summary;   // the left-out line, empty when none
  } kCases[] = {
      {"skip", nullptr, nullptr,
       "zandrel-cli: 4 files left out: 1 .vcxproj, 1 .bin, 1 .md, 1 without extension; "
       "--unlisted text converts unlisted text files\n"},
      {"copy", "<Name>Foo</Name>\r\n", "foo: FOO\n", ""},
      {"text", "<Name>Bar</Name>\r\n", "bar: BAR\n", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.rule);
    TempDir dir;
    MakeProject(dir);
    const CliRun run = RunIn(dir, {"--unlisted", c.rule, dir / "FooApp"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, std::string(kFolderNotice) + c.summary);
    EXPECT_EQ(ReadFile(dir / "BarApp/BarApp.cpp"), "// Bar\n");
    // Under "skip" the mirror holds the one listed file and nothing else, so there is no content
    // left to compare.
    if (c.vcxproj == nullptr) {
      EXPECT_EQ(ListTree(dir / "BarApp"), "BarApp.cpp\n");
      continue;
    }
    EXPECT_EQ(ReadFile(dir / "BarApp/BarApp.vcxproj"), c.vcxproj);
    EXPECT_EQ(ReadFile(dir / "BarApp/Makefile"), c.makefile);
    // A binary file is copied, never converted; .md holds text.
    EXPECT_EQ(ReadFile(dir / "BarApp/data.bin"), std::string("\0Foo", 4));
    // Under "text" notes.md is converted like a listed file; under "copy" its bytes stay, so it
    // still says Foo.
    EXPECT_EQ(ReadFile(dir / "BarApp/notes.md"), std::string(c.rule) == "text" ? "Bar" : "Foo");
  }
  // Dropped one by one, an unlisted file follows the same rule.
  TempDir dir;
  MakeProject(dir);
  const CliRun single = RunIn(dir, {"--unlisted", "text", dir / "FooApp/Makefile"});
  EXPECT_EQ(single.status, 0);
  // A file dropped by itself gets no mirror folder: the result lands beside its source, with a $
  // in front of the name.
  EXPECT_EQ(ReadFile(dir / "FooApp/$Makefile"), "bar: BAR\n");
}

TEST(CliProject, ExcludedPathsAreLeftOutAndThePreviewShowsTheSame) {
  TempDir dir;
  WriteFile(dir / "FooApp/src/Foo.cpp", "Foo\n");
  WriteFile(dir / "FooApp/src/Foo.obj", "object");
  WriteFile(dir / "FooApp/Debug/Foo.exe", "exe");
  WriteFile(dir / "FooApp/build/out.txt", "Foo");
  WriteFile(dir / "FooApp/src/build/keep.txt", "Foo");
  WriteFile(dir / "FooApp/.git/HEAD", "ref: refs/heads/main\n");
  WriteFile(dir / "FooApp/.gitignore", "Debug/\n");
  // Debug/ has no leading slash, while /build/ is tied to the top of the project. That is why
  // FooApp/build goes and FooApp/src/build stays.
  const std::vector<std::string> options = {"--unlisted", "copy",      "--exclude",
                                            "*.obj",      "--exclude", "Debug/",
                                            "--exclude",  "/build/",   "--exclude-vcs"};
  std::vector<std::string> dry = options;
  dry.push_back("--dry-run");
  dry.push_back(dir / "FooApp");
  const CliRun preview = RunIn(dir, dry);
  // The preview has to run before the real batch: this check that it wrote nothing would mean
  // nothing once BarApp existed.
  EXPECT_FALSE(Exists(dir / "BarApp"));
  std::vector<std::string> real = options;
  real.push_back(dir / "FooApp");
  const CliRun run = RunIn(dir, real);
  // A folder left out counts as one, whatever it holds: Debug, build and src/Foo.obj make the 3,
  // and .git is the 1.
  const std::string summary =
      "zandrel-cli: 4 files left out: 3 excluded by --exclude, 1 excluded as version control\n";
  EXPECT_EQ(run.err, kFolderNotice + summary);
  EXPECT_EQ(preview.err, run.err);
  // .gitignore is still copied: --exclude-vcs leaves out the .git folder, not the file that
  // describes what to ignore.
  EXPECT_EQ(ListTree(dir / "BarApp"),
            ".gitignore\nsrc/\nsrc/Bar.cpp\nsrc/build/\nsrc/build/keep.txt\n");
  // The preview names each path left out, in the order of the walk.
  std::string skipped;
  // Collects each "would skip" line with its newline. The search resumes at that newline, so it
  // cannot find the same line again and the lines keep their order in the output.
  for (std::size_t at = 0; (at = preview.out.find("would skip ", at)) != std::string::npos;) {
    const std::size_t end = preview.out.find('\n', at);
    skipped += preview.out.substr(at, end + 1 - at);
    at = end;
  }
  EXPECT_EQ(skipped, WithDir(dir,
                             "would skip DIR/FooApp/.git (excluded by .git)\n"
                             "would skip DIR/FooApp/Debug (excluded by Debug/)\n"
                             "would skip DIR/FooApp/build (excluded by /build/)\n"
                             "would skip DIR/FooApp/src/Foo.obj (excluded by *.obj)\n"));
}

TEST(CliProject, TheReadmeCommandsForVisualStudioRunAsWritten) {
  TempDir dir;
  WriteFile(dir / "MyTool/MyTool.sln", "\"MyTool\", \"MyTool\\MyTool.vcxproj\"\r\n");
  WriteFile(dir / "MyTool/MyTool.vcxproj", "<ClCompile Include=\"MyTool.cpp\" />\r\n");
  WriteFile(dir / "MyTool/MyTool.vcxproj.user", "<Project />\r\n");
  WriteFile(dir / "MyTool/MyTool.cpp", "// MyTool\r\n");
  // A length of 7 keeps the leading zero byte and the six letters after it.
  WriteFile(dir / "MyTool/x64/Debug/MyTool.obj", std::string("\0MyTool", 7));
  WriteFile(dir / "MyTool/.git/HEAD", "ref: refs/heads/main\n");
  // The two commands of the README, with no "--" before the path.
  for (const bool dry_run : {true, false}) {
    SCOPED_TRACE(dry_run ? "--dry-run" : "run");
    std::vector<std::string> args = {"zandrel-cli", "--from",     "MyTool",    "--to",
                                     "NewTool",     "--unlisted", "text",      "--exclude-vcs",
                                     "--exclude",   "x64/",       "--exclude", "*.user"};
    // In the real run the path follows "*.user" directly, so it passes only if --exclude takes one
    // value and leaves the path alone.
    if (dry_run) args.push_back("--dry-run");
    args.push_back(dir / "MyTool");
    // The settings go right after the program name, which leaves the rest of the command in its
    // order. They pin the built-in table, so settings from elsewhere cannot change the result.
    args.insert(args.begin() + 1, {"--settings", DefaultSettings(dir)});
    const std::unique_ptr<FileSystem> fs = DefaultFileSystem();
    const CliRun run = RunCliInProcess(*fs, args);
    EXPECT_EQ(run.status, 0) << run.err;
    // The dry run comes first in the loop for this check: after the real run NewTool would exist
    // either way.
    EXPECT_EQ(Exists(dir / "NewTool"), !dry_run);
  }
  // Each exclusion shows here: x64/ drops the object file, *.user the .vcxproj.user file, and
  // --exclude-vcs the .git folder.
  EXPECT_EQ(ListTree(dir / "NewTool"), "NewTool.cpp\nNewTool.sln\nNewTool.vcxproj\n");
  EXPECT_EQ(ReadFile(dir / "NewTool/NewTool.sln"), "\"NewTool\", \"NewTool\\NewTool.vcxproj\"\r\n");
  EXPECT_EQ(ReadFile(dir / "NewTool/NewTool.vcxproj"), "<ClCompile Include=\"NewTool.cpp\" />\r\n");
}

TEST(CliProject, AnswerAllReplacesEverySpellingAndAbandonsNoFile) {
  // Foo, FOO and foo are the spellings with a replacement of their own: Bar, BAR and bar. Others,
  // such as FoO or fOO, are the ones a run asks about, and "all" turns each into Bar.
  const struct {
    const char* name;
    const char* text;
    const char* converted;
  } kFiles[] = {
      // One spelling: the bytes "replace all" gave.
      {"one.cpp", "Foo FoO\nFoO foo\n", "Bar Bar\nBar bar\n"},
      // Two different spellings, then the first again.
      {"two.cpp", "FoO x\nFOo FoO\n", "Bar x\nBar Bar\n"},
      {"three.cpp", "fOO\nFOo\nFoO\n", "Bar\nBar\nBar\n"},
      {"plain.cpp", "Foo FOO foo\n", "Bar BAR bar\n"},
  };
  TempDir dir;
  for (const auto& f : kFiles) WriteFile(dir / ("FooApp/" + std::string(f.name)), f.text);
  const CliRun batch = RunIn(dir, {"--answer", "all", dir / "FooApp"});
  EXPECT_EQ(batch.status, 0) << batch.err;
  // The notice alone on standard error means that no question was asked and no file was given up.
  EXPECT_EQ(batch.err, kFolderNotice);
  for (const auto& f : kFiles) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(ReadFile(dir / ("BarApp/" + std::string(f.name))), f.converted);
  }
  // The same files dropped one by one.
  std::vector<std::string> files = {"--answer", "all"};
  // The batch wrote only to BarApp, so the files in FooApp still hold their first text and the
  // second run can start from them.
  for (const auto& f : kFiles) files.push_back(dir / ("FooApp/" + std::string(f.name)));
  const CliRun single = RunIn(dir, files);
  EXPECT_EQ(single.status, 0) << single.err;
  // The counts include both kinds of match. In one.cpp, Foo and foo are replaced by rule and FoO
  // twice by the answer, which makes 4.
  EXPECT_EQ(single.out, ProgramText("#変換結果#\none.cpp->$one.cpp 4個変換しました\n"
                                    "two.cpp->$two.cpp 3個変換しました\n"
                                    "three.cpp->$three.cpp 3個変換しました\n"
                                    "plain.cpp->$plain.cpp 3個変換しました\n変換終了しました\n"));
  for (const auto& f : kFiles) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(ReadFile(dir / ("FooApp/$" + std::string(f.name))), f.converted);
  }
}

// A project with build output, a file of patterns beside it and .gitignore files at two levels.
void MakeIgnoringProject(const TempDir& dir) {
  // The comment line, the blank line, the trailing spaces and the CRLF endings must all fall away
  // and leave the single pattern notes.md, which is how the preview names it.
  WriteFile(dir / "patterns.txt", "# mine\r\nnotes.md  \r\n\r\n");
  WriteFile(dir / "FooApp/.gitignore", "*.log\n/gen/\n");
  WriteFile(dir / "FooApp/app.log", "Foo");
  WriteFile(dir / "FooApp/notes.md", "Foo");
  WriteFile(dir / "FooApp/gen/x.cpp", "Foo\n");
  WriteFile(dir / "FooApp/Foo.vcxproj.user", "Foo");
  WriteFile(dir / "FooApp/x64/Release/a.obj", "Foo");
  WriteFile(dir / "FooApp/.git/HEAD", "ref: refs/heads/main\n");
  WriteFile(dir / "FooApp/other/a.tmp", "Foo");
  // !keep.tmp takes back what *.tmp ignores, so keep.tmp reaches the mirror while a.tmp does not.
  // /local/ is tied to the folder of this file, so it means src/local and not a folder at the top.
  WriteFile(dir / "FooApp/src/.gitignore", "*.tmp\n!keep.tmp\n/local/\n");
  WriteFile(dir / "FooApp/src/Foo.cpp", "Foo\n");
  WriteFile(dir / "FooApp/src/a.tmp", "Foo");
  WriteFile(dir / "FooApp/src/keep.tmp", "Foo");
  WriteFile(dir / "FooApp/src/local/l.cpp", "Foo\n");
  WriteFile(dir / "FooApp/src/Debug/Foo.obj", "Foo");
  WriteFile(dir / "FooApp/tools/.gitignore", "*.txt\n");
  WriteFile(dir / "FooApp/tools/a.tmp", "Foo");  // src's patterns stay in src
  WriteFile(dir / "FooApp/tools/n.txt", "Foo");
}

TEST(CliProject, BuildOutputPatternFilesAndGitignoreFilesLeaveTheirPathsBehind) {
  TempDir dir;
  MakeIgnoringProject(dir);
  // The four sources of exclusion are on together, so the summary must credit each path to exactly
  // one of them. "copy" keeps unlisted types in, so that none goes missing merely for its
  // extension.
  const std::vector<std::string> options = {
      "--unlisted",         "copy",        "--exclude-build", "--exclude-from",
      dir / "patterns.txt", "--gitignore", "--exclude-vcs"};
  std::vector<std::string> dry = options;
  dry.push_back("--dry-run");
  dry.push_back(dir / "FooApp");
  const CliRun preview = RunIn(dir, dry);
  EXPECT_EQ(preview.status, 0) << preview.err;
  std::vector<std::string> real = options;
  real.push_back(dir / "FooApp");
  const CliRun run = RunIn(dir, real);
  EXPECT_EQ(run.status, 0) << run.err;
  // The 10 add up as notes.md from the pattern file; Foo.vcxproj.user, x64 and src/Debug as build
  // output; .git as version control; and app.log, gen, src/a.tmp, src/local and tools/n.txt from
  // the .gitignore files.
  EXPECT_EQ(run.err, kFolderNotice +
                         "zandrel-cli: 10 files left out: 1 excluded by --exclude-from, 3 excluded "
                         "as build output, 1 excluded as version control, 5 ignored by "
                         ".gitignore\n");
  EXPECT_EQ(preview.err, run.err);
  // a.tmp survives in other and tools but not in src, since a nested .gitignore reaches only its
  // own folder and those below it.
  EXPECT_EQ(ListTree(dir / "BarApp"),
            ".gitignore\nother/\nother/a.tmp\nsrc/\nsrc/.gitignore\nsrc/Bar.cpp\nsrc/keep.tmp\n"
            "tools/\ntools/.gitignore\ntools/a.tmp\n");
  // A pattern from a nested .gitignore is reported with the path of its file, so the same pattern
  // in two folders can be told apart. These are a sample of the skipped paths, each looked up by
  // itself, so their order is not checked here.
  for (const char* line :
       {"would skip DIR/FooApp/app.log (excluded by .gitignore: *.log)\n",
        "would skip DIR/FooApp/gen (excluded by .gitignore: /gen/)\n",
        "would skip DIR/FooApp/src/a.tmp (excluded by src/.gitignore: *.tmp)\n",
        "would skip DIR/FooApp/src/local (excluded by src/.gitignore: /local/)\n",
        "would skip DIR/FooApp/notes.md (excluded by notes.md)\n",
        "would skip DIR/FooApp/x64 (excluded by x64/)\n"}) {
    EXPECT_NE(preview.out.find(WithDir(dir, line)), std::string::npos) << line << preview.out;
  }
  // Without --gitignore, .gitignore files are files like others.
  TempDir plain;
  // A second project is needed, as the first already has a BarApp and a run into an existing
  // mirror asks before it writes.
  MakeIgnoringProject(plain);
  const CliRun unignored = RunIn(plain, {"--unlisted", "copy", plain / "FooApp"});
  EXPECT_EQ(unignored.status, 0) << unignored.err;
  EXPECT_TRUE(Exists(plain / "BarApp/app.log"));
  EXPECT_TRUE(Exists(plain / "BarApp/src/a.tmp"));
  EXPECT_TRUE(Exists(plain / "BarApp/src/local/l.cpp"));
}

TEST(CliProject, AMissingFileOfPatternsIsAUsageError) {
  TempDir dir;
  WriteFile(dir / "FooApp/a.cpp", "Foo\n");
  const CliRun run = RunIn(dir, {"--exclude-from", dir / "none.txt", dir / "FooApp"});
  // Status 2 marks a wrong command line, found before anything is written; a batch that fails or
  // is stopped ends with 1.
  EXPECT_EQ(run.status, 2);
  // The system's part of the message comes from strerror, because its wording differs between
  // platforms.
  EXPECT_EQ(run.err, "zandrel-cli: --exclude-from names no file: " + dir / "none.txt" + ": " +
                         std::strerror(ENOENT) +
                         "\nTry 'zandrel-cli --help' for more information.\n");
  EXPECT_EQ(run.out, "");
  EXPECT_FALSE(Exists(dir / "BarApp"));
}

TEST(CliProject, AFileOfPatternsIsBounded) {
  std::string many;
  // Builds exactly the permitted number of distinct patterns, one on each line, so that a single
  // line more goes over the limit.
  for (std::size_t i = 0; i < kMaxPatternsPerFile; ++i) many += "n" + std::to_string(i) + "\n";
  // "a.log\n" is 6 bytes, so filling with the maximum less 6 gives a file of exactly the maximum,
  // and less 5 gives one byte more. The filler is one long comment line, which adds size but no
  // pattern. Too many bytes is a failed read with status 1; too many patterns is a usage error
  // with status 2.
  const struct {
    const char* name;
    std::string text;
    int status;
    const char* err;  // how standard error begins, "PATTERNS" the file's path
  } kCases[] = {
      {"the most bytes", "a.log\n" + std::string(kMaxSettingsFileSize - 6, '#'), 0, ""},
      {"a byte too many", "a.log\n" + std::string(kMaxSettingsFileSize - 5, '#'), 1,
       "zandrel-cli: cannot read the pattern file PATTERNS: "},
      {"the most patterns", many, 0, ""},
      {"a pattern too many", many + "a.log\n", 2,
       "zandrel-cli: --exclude-from PATTERNS holds more than 100000 patterns\nTry 'zandrel-cli "
       "--help' for more "
       "information.\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "FooApp/a.cpp", "Foo\n");
    WriteFile(dir / "patterns.txt", c.text);
    const CliRun run = RunIn(dir, {"--exclude-from", dir / "patterns.txt", dir / "FooApp"});
    EXPECT_EQ(run.status, c.status) << run.err;
    std::string err = c.err;
    // The path of the temporary folder is known only at run time, so it takes the place of the 8
    // letters of PATTERNS here.
    if (const std::size_t at = err.find("PATTERNS"); at != std::string::npos) {
      err.replace(at, 8, dir / "patterns.txt");
    }
    if (c.status == 0) {
      EXPECT_TRUE(Exists(dir / "BarApp/a.cpp")) << run.err;
    } else {
      // rfind with position 0 can match only at the start, so this tests for a prefix: the message
      // about size goes on with a reason that the table does not spell out.
      EXPECT_EQ(run.err.rfind(err, 0), 0u) << run.err;
      EXPECT_FALSE(Exists(dir / "BarApp"));
    }
  }
}

TEST(CliProject, AStoppedBatchSaysWhatItMadeOrRemovesIt) {
  // Both runs stop at the same point; they differ only in what happens to the files already made.
  for (const bool remove : {false, true}) {
    SCOPED_TRACE(remove ? "--remove-partial" : "listed");
    TempDir dir;
    WriteFile(dir / "FooApp/a.cpp", "Foo\n");
    WriteFile(dir / "FooApp/b.cpp", "Foo\nFoO\n");  // the variant is answered with cancel
    WriteFile(dir / "FooApp/c.cpp", "Foo\n");
    std::vector<std::string> args = {"--answer", "cancel", dir / "FooApp"};
    // The option goes in front because args already ends with the path.
    if (remove) args.insert(args.begin(), "--remove-partial");
    const CliRun run = RunIn(dir, args);
    EXPECT_EQ(run.status, 1);
    const std::string& err = run.err;
    if (remove) {
      // Removal goes backwards through what was created, so the folder comes last, when it is
      // empty. It counts as one of the 3. c.cpp is absent because the batch stopped before it.
      EXPECT_EQ(err, kFolderNotice +
                         WithDir(dir,
                                 "zandrel-cli: removed DIR/BarApp/b.cpp (half-written)\n"
                                 "zandrel-cli: removed DIR/BarApp/a.cpp\n"
                                 "zandrel-cli: removed DIR/BarApp/\n"
                                 "zandrel-cli: removed 3 of the 3 files and folders the batch "
                                 "created\n"));
      EXPECT_FALSE(Exists(dir / "BarApp"));
    } else {
      EXPECT_EQ(err, kFolderNotice + WithDir(dir,
                                             "zandrel-cli: the stopped batch created 3 files and "
                                             "folders (--remove-partial removes them):\n"
                                             "zandrel-cli:   DIR/BarApp/\n"
                                             "zandrel-cli:   DIR/BarApp/a.cpp\n"
                                             "zandrel-cli:   DIR/BarApp/b.cpp (half-written)\n"));
      // The first line was converted and written before the question about FoO on the second line
      // was cancelled, so the file left behind holds just that line.
      EXPECT_EQ(ReadFile(dir / "BarApp/b.cpp"), "Bar\n");
    }
    // Neither way of stopping may touch the source.
    EXPECT_EQ(ReadFile(dir / "FooApp/b.cpp"), "Foo\nFoO\n");
  }
}

TEST(CliProject, TwoSourcesNeverMergeIntoOneOutput) {
  TempDir dir;
  // Bar.cpp and Foo.cpp would both become BarApp/Bar.cpp: the second is refused; z.cpp is
  // cancelled.
  WriteFile(dir / "FooApp/Bar.cpp", "Bar one\n");
  WriteFile(dir / "FooApp/Foo.cpp", "Foo two\n");
  WriteFile(dir / "FooApp/z.cpp", "FoO\n");
  // The clash must not end the batch: the answer "cancel" takes effect only at z.cpp, which shows
  // that the walk went on after Foo.cpp was refused.
  const CliRun run = RunIn(dir, {"--answer", "cancel", dir / "FooApp"});
  EXPECT_EQ(run.status, 1);
  // The file written first keeps its content; with an overwrite it would say "Bar two".
  EXPECT_EQ(ReadFile(dir / "BarApp/Bar.cpp"), "Bar one\n");
  // The refusal is reported when it happens and the list of created files comes at the end.
  // Bar.cpp is listed once, since the refused source created nothing.
  EXPECT_EQ(run.err, kFolderNotice + WithDir(dir,
                                             "zandrel-cli: cannot write DIR/BarApp/Bar.cpp: both "
                                             "DIR/FooApp/Bar.cpp and DIR/FooApp/Foo.cpp would be "
                                             "written to it: the second is left out\n"
                                             "zandrel-cli: the stopped batch created 3 files and "
                                             "folders (--remove-partial removes them):\n"
                                             "zandrel-cli:   DIR/BarApp/\n"
                                             "zandrel-cli:   DIR/BarApp/Bar.cpp\n"
                                             "zandrel-cli:   DIR/BarApp/z.cpp (half-written)\n"));
}

TEST(CliProject, RemovingNeverTouchesWhatTheBatchDidNotCreate) {
  TempDir dir;
  WriteFile(dir / "FooApp/a.cpp", "Foo\n");
  WriteFile(dir / "FooApp/b.cpp", "FoO\n");
  WriteFile(dir / "FooApp/sub/c.cpp", "Foo\n");
  // z.cpp is the file that gets cancelled, so everything before it has been written by the time
  // the removal starts.
  WriteFile(dir / "FooApp/z.cpp", "FoO\n");
  // An existing mirror: its own file and the a.cpp that the batch overwrites stay.
  WriteFile(dir / "BarApp/keep.txt", "mine");
  WriteFile(dir / "BarApp/a.cpp", "old");
  WriteFile(dir / "BarApp/b.cpp", "old b");
  // Writing into BarApp is confirmed (y), b.cpp is converted (y), then z.cpp is cancelled (c).
  const std::unique_ptr<FileSystem> fs = DefaultFileSystem();
  // RunIn passes no answers, so this run is put together by hand and gets its three answers as
  // standard input.
  std::vector<std::string> args = {
      "zandrel-cli",        "--from",           "Foo",         "--to", "Bar", "--settings",
      DefaultSettings(dir), "--remove-partial", dir / "FooApp"};
  const CliRun run = RunCliInProcess(*fs, args, "y\ny\nc\n");
  const std::string& text = run.err;
  EXPECT_EQ(run.status, 1);
  // Questions go to standard error too, between the other messages, so the text is searched for
  // the lines that matter rather than compared whole.
  EXPECT_NE(text.find(WithDir(dir,
                              "DIR/BarApp exists already: write into it, overwriting the files "
                              "it holds?\n")),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(WithDir(dir, "zandrel-cli: removed DIR/BarApp/z.cpp (half-written)\n")),
            std::string::npos)
      << text;
  // The 3 are z.cpp, sub/c.cpp and the folder sub. BarApp, a.cpp and b.cpp existed before the
  // batch, so they are not counted as created.
  EXPECT_NE(text.find("zandrel-cli: removed 3 of the 3 files and folders the batch created\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(ListTree(dir / "BarApp"), "a.cpp\nb.cpp\nkeep.txt\n");
  // An overwritten file is kept with its new content: removal does not bring back the "old" text.
  EXPECT_EQ(ReadFile(dir / "BarApp/a.cpp"), "Bar\n");
  EXPECT_EQ(ReadFile(dir / "BarApp/keep.txt"), "mine");
}

}  // namespace
}  // namespace zandrel
