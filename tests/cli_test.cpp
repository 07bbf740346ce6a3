/*
 * Runs the program at CliPath() with real arguments and checks its exit status, its two output
 * streams and the files it leaves. Tests that convert something build their sources in a fresh
 * temporary folder, feed the answers in as standard input where questions are expected, and
 * compare the output exactly or search it for a line. The runs here end with 0 when the work is
 * finished, 1 when it is refused or cancelled and 2 for a usage error. One test calls
 * AbsoluteNormalPath directly, without starting the program.
 */
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include "platform/win32/wide_text.h"
#endif

#include "platform/lexical_path.h"
#include "tests/support/program_text.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "zandrel_version.h"

namespace zandrel {
namespace {

using testing::CliPath;
using testing::Exists;
using testing::ListTree;
using testing::ProgramText;
using testing::ReadFile;
using testing::RunProgram;
using testing::TempDir;
using testing::WriteFile;

// The help text has to begin with exactly this line; what follows it can change without breaking
// the test.
constexpr const char* kUsageLine =
    "usage: zandrel-cli --from FROM --to TO [--answer MODE] [--settings FILE] [-n|--dry-run]\n";

// A usage error says what is wrong on one line and where the help is on the next, as GNU tools
// do, and exits with 2.
TEST(Cli, MisuseIsAUsageError) {
  // The rows also fix which complaint wins: with no arguments at all both the names and the PATH
  // are absent, and the names are reported. A missing or bad value of -j is reported under the
  // long name --jobs.
  const struct {
    std::vector<std::string> args;
    const char* message;
  } kCases[] = {
      {{}, "--from and --to are required"},
      {{"--from", "a", "--to", "b"}, "no PATH given"},
      {{"--from", "a", "/tmp"}, "--from and --to are required"},
      {{"--to", "b", "/tmp"}, "--from and --to are required"},
      {{"--from", "a", "--to", "b", "--answer", "maybe", "/tmp"},
       "--answer takes ask, all, convert, skip or cancel"},
      {{"--bogus", "/tmp"}, "The following argument was not expected: --bogus"},
      {{"-x", "/tmp"}, "The following argument was not expected: -x"},
      {{"--from"}, "--from: 1 required TEXT missing"},
      {{"--from", "a", "--to", "b", "-j"}, "--jobs: 1 required TEXT missing"},
      {{"--from", "a", "--to", "b", "-j", "0", "/tmp"}, "--jobs takes a number from 1 to 64"},
      {{"--list-types", "--from", "a"}, "--list-types takes only --settings"},
      {{"--from", "a", "--to", "b", ""}, "an empty PATH names no file"},
      {{"--from", "", "--to", "b", "/tmp"}, "--from and --to take a name that is not empty"},
      {{"--from", "a", "--to", "", "/tmp"}, "--from and --to take a name that is not empty"},
      {{"--from", "My/App", "--to", "b", "/tmp"},
       "--from and --to take a name without a path separator"},
      {{"--from", "MyApp", "--to", "../NewTool", "/tmp"},
       "--from and --to take a name without a path separator"},
  };
  for (const auto& c : kCases) {
    std::vector<std::string> argv = {CliPath()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const auto result = RunProgram(argv);
    EXPECT_EQ(result.status, 2);
    // The whole of standard error is compared, so an extra warning beside the two lines fails the
    // row too.
    EXPECT_EQ(result.err, std::string("zandrel-cli: ") + c.message +
                              "\nTry 'zandrel-cli --help' for more information.\n");
    EXPECT_EQ(result.out, "");
  }
}

TEST(Cli, HelpAndVersion) {
  const auto version = RunProgram({CliPath(), "--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("zandrel-cli ") + kZandrelVersion + "\n");
  const auto help = RunProgram({CliPath(), "--help"});
  EXPECT_EQ(help.status, 0);
  // Searching backwards from position 0 can match only at the very start, so this is a test for a
  // prefix.
  EXPECT_EQ(help.out.rfind(kUsageLine, 0), 0u);
  EXPECT_EQ(RunProgram({CliPath(), "-V"}).out, version.out);
  EXPECT_EQ(RunProgram({CliPath(), "-h"}).out, help.out);
}

TEST(Cli, MirrorsAFolderGivenRelatively) {
  TempDir dir;
  // Holds both the exact FROM, in the include, and a variant of it, Myapp, in the comment;
  // --answer convert has to turn both into NewTool and leave the CR LF line ends alone.
  WriteFile(dir / "MyApp/MyApp.cpp", "#include \"MyApp.h\"\r\n// Myapp\r\n");
  // The length is given because the bytes contain zeros; without it the string would end at the
  // first one and be empty.
  WriteFile(dir / "MyApp/res/MyApp.ico", std::string("\0\0\1\0", 4));
  WriteFile(dir / "MyApp/ReadMe.md", "MyApp");
  // The folder is given relative to the working directory, with a leading ./ and a trailing slash,
  // and the output must still name the plain absolute path. The -- ends the options, so what
  // follows is taken as a PATH.
  const auto result = RunProgram(
      {CliPath(), "--from", "MyApp", "--to", "NewTool", "--answer", "convert", "--", "./MyApp/"},
      "", dir.path());
  EXPECT_EQ(result.status, 0);
  // The four created entries are the folder NewTool, NewTool.cpp, the folder res and
  // res/NewTool.ico. ReadMe.md is left out and reported on standard error instead.
  EXPECT_EQ(result.out,
            ProgramText("#変換結果#\n【ﾌｫﾙﾀﾞ一括変換】\n") + dir / "NewTool" +
                ProgramText("\n4個のファイル(フォルダ)を作成しました\n変換終了しました\n"));
  EXPECT_EQ(
      result.err,
      ProgramText(
          "zandrel-cli: フォルダD&Dを検出しました。\n先頭フォルダ[だけ]を一括変換します\n") +
          "zandrel-cli: 1 file left out: 1 .md; --unlisted text converts unlisted text files\n");
  EXPECT_EQ(ListTree(dir / "NewTool"), "NewTool.cpp\nres/\nres/NewTool.ico\n");
  EXPECT_EQ(ReadFile(dir / "NewTool/NewTool.cpp"), "#include \"NewTool.h\"\r\n// NewTool\r\n");
}

TEST(Cli, AsksOnStderrAndReadsAnswers) {
  TempDir dir;
  WriteFile(dir / "a.cpp", "Myapp Myapp\n");
  // The three input lines meet two questions: "what" is rejected, y converts the first Myapp and n
  // keeps the second.
  const auto result =
      RunProgram({CliPath(), "--from", "MyApp", "--to", "NewTool", dir / "a.cpp"}, "what\ny\nn\n");
  EXPECT_EQ(result.status, 0);
  // The question says what the spelling becomes and what each answer writes.
  const std::string question =
      ProgramText("入力値以外の'Myapp'も変換しますか？\nMyapp → NewTool\n") +
      "  a, y, A write \"NewTool\"; n keeps \"Myapp\"; c cancels\n" +
      ProgramText("[a] 全置換  [y] 変換  [n] 無変換  [c] ｷｬﾝｾﾙ  [A] 全ファイルで全置換 ? \n");
  // Each question is preceded by the file, the line number and the line, the variant marked; with
  // the answers piped in, the prompt ends its line.
  const std::string first = dir / "a.cpp" + ":1:\n    Myapp Myapp\n    ^~~~~\n";
  // Same line, but the marker sits six columns further right, past "Myapp ", to show which of the
  // two occurrences is meant.
  const std::string second = dir / "a.cpp" + ":1:\n    Myapp Myapp\n          ^~~~~\n";
  // "what" is no answer: the answers are named and shown again.
  const std::string again =
      "zandrel-cli: not an answer: answer a, y, n, c or A\n" +
      ProgramText("[a] 全置換  [y] 変換  [n] 無変換  [c] ｷｬﾝｾﾙ  [A] 全ファイルで全置換 ? \n");
  // Compared as one string, so the order counts as well: the rejected answer repeats the choices
  // only, while the second occurrence gets its place and the full question again.
  EXPECT_EQ(result.err, first + question + again + second + question);
  EXPECT_EQ(ReadFile(dir / "$a.cpp"), "NewTool Myapp\n");
  EXPECT_EQ(result.out,
            ProgramText("#変換結果#\na.cpp->$a.cpp 2個変換しました\n変換終了しました\n"));
}

TEST(Cli, AnswerAConvertsTheSpellingInEveryFileAndStillAsksAboutOthers) {
  TempDir dir;
  WriteFile(dir / "a.cpp", "Myapp x\nMYapp Myapp\n");
  WriteFile(dir / "b.cpp", "Myapp MYapp\n");
  WriteFile(dir / "c.cpp", "MyApp\n");
  // A for Myapp; y for MYapp in a.cpp; n for MYapp in b.cpp.
  const auto result = RunProgram({CliPath(), "--from", "MyApp", "--to", "NewTool", dir / "a.cpp",
                                  dir / "b.cpp", dir / "c.cpp"},
                                 "A\ny\nn\n");
  EXPECT_EQ(result.status, 0) << result.err;
  const std::string asked_a1 = dir / "a.cpp" + ":1:\n    Myapp x\n    ^~~~~\n";
  const std::string asked_a2 = dir / "a.cpp" + ":2:\n    MYapp Myapp\n    ^~~~~\n";
  const std::string asked_b = dir / "b.cpp" + ":1:\n    Myapp MYapp\n          ^~~~~\n";
  const std::size_t a1 = result.err.find(asked_a1), a2 = result.err.find(asked_a2),
                    b = result.err.find(asked_b);
  // These must hold before the positions are compared: npos is the largest value of its type, so a
  // missing last question would otherwise pass as the latest one.
  ASSERT_NE(a1, std::string::npos) << result.err;
  ASSERT_NE(a2, std::string::npos) << result.err;
  ASSERT_NE(b, std::string::npos) << result.err;
  EXPECT_LT(a1, a2);
  EXPECT_LT(a2, b);
  // Three questions, no more: Myapp is never asked about again.
  std::size_t questions = 0;
  // Counts the end of the prompt. As no answer is rejected in this run, each prompt belongs to one
  // question; moving on by one after a hit keeps the search from finding the same place again.
  for (std::size_t at = 0;
       (at = result.err.find(ProgramText("全ファイルで全置換 ? "), at)) != std::string::npos;
       ++at) {
    ++questions;
  }
  EXPECT_EQ(questions, 3u) << result.err;
  EXPECT_EQ(ReadFile(dir / "$a.cpp"), "NewTool x\nNewTool NewTool\n");
  // The n given for MYapp in b.cpp keeps it there, although the same spelling was converted in
  // a.cpp: y and n do not carry over to later files as A does.
  EXPECT_EQ(ReadFile(dir / "$b.cpp"), "NewTool MYapp\n");
  EXPECT_EQ(ReadFile(dir / "$c.cpp"), "NewTool\n");
}

TEST(Cli, QuestionsInUtf16TextShowTheirLineToo) {
  TempDir dir;
  // "x\r\nMyapp ツ\r\n" in UTF-16LE.
  const std::string text("\xFF\xFEx\0\r\0\n\0M\0y\0a\0p\0p\0 \0\xC4\x30\r\0\n\0", 26);
  WriteFile(dir / "a.rc", text);
  const auto result =
      RunProgram({CliPath(), "--from", "MyApp", "--to", "NewTool", dir / "a.rc"}, "y\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(
      result.err.rfind(
          dir / "a.rc" + ":2:\n    Myapp " + ProgramText("\xE3\x83\x84") + "\n    ^~~~~\n", 0),
      0u)
      << result.err;
  // NewTool is two characters longer than Myapp, which makes four bytes in UTF-16: 26 bytes become
  // 30. The byte order mark, the CR LF and the last character stay as they were.
  EXPECT_EQ(ReadFile(dir / "$a.rc"),
            std::string("\xFF\xFEx\0\r\0\n\0N\0e\0w\0T\0o\0o\0l\0 \0\xC4\x30\r\0\n\0", 30));
}

TEST(Cli, LastAnswerWithoutLineFeedCounts) {
  TempDir dir;
  WriteFile(dir / "a.cpp", "Myapp\n");
  const auto result =
      RunProgram({CliPath(), "--from", "MyApp", "--to", "NewTool", dir / "a.cpp"}, "y");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(ReadFile(dir / "$a.cpp"), "NewTool\n");
}

TEST(Cli, EndOfInputCancelsAndFailsTheRun) {
  TempDir dir;
  WriteFile(dir / "a.cpp", "Myapp\n");
  WriteFile(dir / "b.cpp", "MyApp\n");
  // No input is passed, so the question about Myapp in a.cpp finds the end of input. b.cpp holds
  // only the exact FROM and would need no answer, yet it gets no output either: cancelling stops
  // the files that follow.
  const auto result =
      RunProgram({CliPath(), "--from", "MyApp", "--to", "NewTool", dir / "a.cpp", dir / "b.cpp"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(
      result.out,
      ProgramText("#変換結果#\na.cpp Abort(May be.. Spell miss)\n変換元名称が違っています。\n"));
  // The end of input is said, with what decides without asking.
  EXPECT_NE(result.err.find("zandrel-cli: no answer on standard input: cancelled; --answer MODE "
                            "decides without asking\n"),
            std::string::npos)
      << result.err;
  EXPECT_FALSE(Exists(dir / "$a.cpp"));
  EXPECT_FALSE(Exists(dir / "$b.cpp"));
}

TEST(Cli, RefusedDropsExitWithOne) {
  TempDir dir;
  WriteFile(dir / "a.cpp", "MyApp\n");
  // The path has 5001 characters and is refused for its length, with status 1 and not the 2 of a
  // usage error.
  const auto too_long =
      RunProgram({CliPath(), "--from", "MyApp", "--to", "NewTool", "/" + std::string(5000, 'x')});
  EXPECT_EQ(too_long.status, 1);
  EXPECT_EQ(too_long.err, ProgramText("zandrel-cli: ﾊﾞｯﾌｧｵｰﾊﾞｴﾗｰ!\n"));

  WriteFile(dir / "Same/x.txt", "x");
  // The folder name Same contains no Q_, so the replacement would leave it as it is and the run is
  // cancelled.
  const auto refused = RunProgram({CliPath(), "--from", "Q_", "--to", "Z_", dir / "Same"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(
      refused.out,
      ProgramText("#変換結果#\n【ﾌｫﾙﾀﾞ一括変換】\n置換条件に合わないのでキャンセルしました。\n"));
}

// The current folder is passed in as text and need not exist. Going up stops at the root: from
// /cur/dir the path a/../../../../b passes /cur/dir/a, /cur/dir, /cur and /, stays at / for the
// fourth step up and ends as /b.
TEST(AbsoluteNormalPath, IsLexical) {
  const struct {
    const char* path;
    const char* expected;
  } cases[] = {
      {".", "/cur/dir"},
      {"a/./b/", "/cur/dir/a/b"},
      {"../x", "/cur/x"},
      {"/a//b/../c/", "/a/c"},
      {"/..", "/"},
      {"/", "/"},
      {"a/../../../../b", "/b"},
      {"-dash", "/cur/dir/-dash"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(AbsoluteNormalPath(c.path, "/cur/dir"), c.expected);
  }
}

TEST(Cli, ARerunIntoTheMirrorSaysHowManyFilesItReplaced) {
  TempDir dir;
  WriteFile(dir / "MyApp/MyApp.cpp", "MyApp\n");
  WriteFile(dir / "MyApp/res/MyApp.ico", "icon");
  const std::vector<std::string> args = {CliPath(), "--from",   "MyApp", "--to",
                                         "NewTool", "--answer", "all",   dir / "MyApp"};
  // The rows depend on their order, since both runs use the same folder: the first creates the
  // mirror that the second finds.
  const struct {
    const char* what;
    std::string added;  // a source file written before the run
    std::string line;   // the summary's line; "" for none
  } runs[] = {
      {"a new mirror", "", ""},
      {"into the existing mirror", "MyApp.h",
       "zandrel-cli: 2 files replaced in the existing mirror, 1 created\n"},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.what);
    // With MyApp.h added, the second run replaces NewTool.cpp and res/NewTool.ico and creates
    // NewTool.h, which gives the 2 and the 1 in the expected line.
    if (!run.added.empty()) WriteFile(dir / ("MyApp/" + run.added), "MyApp\n");
    const auto result = RunProgram(args);
    EXPECT_EQ(result.status, 0) << result.err;
    if (run.line.empty()) {
      // Searches for the common part of the message, so a summary with any other numbers, even
      // zero, would be noticed on the first run.
      EXPECT_EQ(result.err.find("files replaced"), std::string::npos) << result.err;
    } else {
      EXPECT_NE(result.err.find(run.line), std::string::npos) << result.err;
    }
  }
}

}  // namespace
}  // namespace zandrel
