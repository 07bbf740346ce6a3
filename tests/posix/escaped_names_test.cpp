// Names holding control bytes, through every output of zandrel-cli: the log keeps their bytes on
// a pipe and shows them escaped on a terminal; notices, failures, what was left out, the stopped
// batch's list and --dry-run lines show them escaped wherever they go.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/program_text.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace zandrel {
namespace {

using testing::ProgramText;
using testing::RunProgram;
using testing::TempDir;
using testing::WriteFile;

// A piece of a name, how a terminal is shown it, and shown in an extension (lower case).
struct Fragment {
  const char* name;
  std::string raw;
  std::string shown;
  std::string extension;
};

const Fragment kFragments[] = {
    {"erase and move up", "\x1b[2K\x1b[1A\x1b[2K", "\\x1B[2K\\x1B[1A\\x1B[2K",
     "\\x1B[2k\\x1B[1a\\x1B[2k"},
    {"LF", "nl\nfake", "nl\\x0Afake", "nl\\x0Afake"},
    {"CR", "cr\rfake", "cr\\x0Dfake", "cr\\x0Dfake"},
    {"tab", "t\tb", "t\\x09b", "t\\x09b"},
    {"DEL", "d\x7f", "d\\x7F", "d\\x7F"},
    // 表 in Shift-JIS: its trail byte is 0x5C.
    {"Shift-JIS", "\x95\x5c", "\x95\x5c", "\x95\x5c"},
    {"UTF-8", "名前", "名前", "名前"},
};

struct Output {
  int status = -1;
  std::string out, err;
};

// Runs zandrel-cli with `args` after its path, standard output on a terminal (raw: no line end
// is translated), standard error on a pipe, standard input empty.
Output RunOnTerminal(const std::vector<std::string>& args) {
  Output result;
  int master = -1, slave = -1;
  termios raw{};
  ::cfmakeraw(&raw);
  if (::openpty(&master, &slave, nullptr, &raw, nullptr) != 0) return result;
  int err[2];
  if (::pipe(err) != 0) return result;
  const std::string cli = testing::CliPath();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, 0);
    ::dup2(slave, 1);
    ::dup2(err[1], 2);
    ::close(master);
    std::vector<char*> argv{const_cast<char*>(cli.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(slave);
  ::close(err[1]);
  char buffer[4096];
  // The terminal reads as ended (EIO) once the program has closed it.
  for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;) {
    result.out.append(buffer, static_cast<std::size_t>(n));
  }
  for (ssize_t n; (n = ::read(err[0], buffer, sizeof buffer)) > 0;) {
    result.err.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(master);
  ::close(err[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

Output RunOnPipes(const std::vector<std::string>& args) {
  std::vector<std::string> argv{testing::CliPath()};
  argv.insert(argv.end(), args.begin(), args.end());
  const testing::ProgramResult run = RunProgram(argv);
  return {run.status, run.out, run.err};
}

TEST(EscapedNames, TheLogKeepsNamesOnAPipeAndEscapesThemOnATerminal) {
  for (const Fragment& f : kFragments) {
    SCOPED_TRACE(f.name);
    for (const bool terminal : {false, true}) {
      SCOPED_TRACE(terminal ? "terminal" : "pipe");
      const std::string& name = terminal ? f.shown : f.raw;
      TempDir dir;
      const std::string file = dir / (f.raw + "MyApp.cpp");
      WriteFile(file, "MyApp\n");
      const Output single =
          (terminal ? RunOnTerminal : RunOnPipes)({"--from", "MyApp", "--to", "NewTool", file});
      EXPECT_EQ(single.status, 0) << single.err;
      EXPECT_EQ(single.out, ProgramText("#変換結果#\n") + name + "MyApp.cpp->$" + name +
                                ProgramText("MyApp.cpp 1個変換しました\n変換終了しました\n"));

      const std::string folder = dir / ("MyApp" + f.raw);
      WriteFile(folder + "/a.cpp", "MyApp\n");
      const Output mirrored =
          (terminal ? RunOnTerminal : RunOnPipes)({"--from", "MyApp", "--to", "NewTool", folder});
      EXPECT_EQ(mirrored.status, 0) << mirrored.err;
      // The mirror's path ends a line of its own, then the count: both line ends are the log's.
      EXPECT_EQ(mirrored.out,
                ProgramText("#変換結果#\n【ﾌｫﾙﾀﾞ一括変換】\n") + dir.path() + "/NewTool" + name +
                    ProgramText("\n2個のファイル(フォルダ)を作成しました\n変換終了しました\n"));
    }
  }
}

// A name's CR LF, shown as it is, would reach a terminal or a pipe as "\n" like the program's own
// line ends; shown escaped, it keeps the name on its line.
TEST(EscapedNames, ANameHoldingCrLfStaysOnItsLineWhereverItIsShown) {
  const std::string raw = "cr\r\nlf", shown = "cr\\x0D\\x0Alf";
  TempDir dir;
  const std::string file = dir / (raw + "MyApp.cpp");
  WriteFile(file, "MyApp\n");
  const Output single = RunOnTerminal({"--from", "MyApp", "--to", "NewTool", file});
  EXPECT_EQ(single.status, 0) << single.err;
  EXPECT_EQ(single.out, ProgramText("#変換結果#\n") + shown + "MyApp.cpp->$" + shown +
                            ProgramText("MyApp.cpp 1個変換しました\n変換終了しました\n"));

  // The mirror's line and the count's.
  const std::string folder = dir / ("MyApp" + raw);
  WriteFile(folder + "/" + raw + ".cpp", "MyApp\n");
  const Output done = RunOnTerminal({"--from", "MyApp", "--to", "NewTool", folder});
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(done.out,
            ProgramText("#変換結果#\n【ﾌｫﾙﾀﾞ一括変換】\n") + dir.path() + "/NewTool" + shown +
                ProgramText("\n2個のファイル(フォルダ)を作成しました\n変換終了しました\n"));

  // The question about a file of a folder: its path and the variant on either side of the
  // question's own line end, then what the variant becomes, a TO holding CR LF.
  const std::string asked = dir / ("q/MyApp" + raw);
  WriteFile(asked + "/" + raw + ".cpp", "Myapp\n");
  const Output question = RunOnTerminal({"--from", "MyApp", "--to", "New" + raw + "Tool", asked});
  EXPECT_EQ(question.status, 1);
  EXPECT_EQ(question.out, ProgramText("#変換結果#\n【ﾌｫﾙﾀﾞ一括変換】\nキャンセルしました。\n"
                                      "作成中のファイルを手動削除ください。\n"));
  const std::string shown_file = dir.path() + "/q/MyApp" + shown + "/" + shown + ".cpp";
  EXPECT_NE(question.err.find(ProgramText("変換元ファイル") + shown_file +
                              ProgramText("にて\n入力値以外の'Myapp'も変換しますか？\n")),
            std::string::npos)
      << question.err;
  EXPECT_NE(question.err.find(ProgramText("\nMyapp → New") + shown + "Tool\n  a, y, A write \"New" +
                              shown + "Tool\"; n keeps \"Myapp\"; c cancels\n"),
            std::string::npos)
      << question.err;
  EXPECT_EQ(question.err.find("cr\nlf"), std::string::npos) << question.err;

  // A notice with names before and after its own line end.
  const std::string plain = dir / raw;
  ASSERT_EQ(::mkdir(plain.c_str(), 0755), 0);
  const Output refused = RunOnTerminal({"--from", "MyApp", "--to", "NewTool", plain});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(
      refused.err.find(ProgramText("zandrel-cli: フォルダ ") + dir.path() + "/" + shown +
                       ProgramText(" の名前に変換元名称 MyApp が含まれていないので、変換先が"
                                   "元のフォルダと同じになります。\n名前に MyApp を含むフォ"
                                   "ルダ (例: ") +
                       dir.path() + ProgramText("/MyApp) にしてからドロップしてください。\n")),
      std::string::npos)
      << refused.err;
  EXPECT_EQ(refused.err.find("cr\nlf"), std::string::npos) << refused.err;
}

TEST(EscapedNames, NoticesFailuresLeftOutFilesAndTheStopListAreEscapedOnAPipe) {
  const std::string folder_notice =
      ProgramText("zandrel-cli: フォルダD&Dを検出しました。\n先頭フォルダ[だけ]を一括変換します\n");
  for (const Fragment& f : kFragments) {
    SCOPED_TRACE(f.name);
    TempDir dir;
    const std::string source = dir / ("MyApp" + f.raw);
    const std::string mirror = dir.path() + "/NewTool" + f.shown;
    // Listed before the file whose question cancels the batch.
    WriteFile(source + "/" + f.raw + "A.q" + f.raw, "x");
    WriteFile(source + "/" + f.raw + "MyApp.cpp", "MyApp\nMyapp\n");
    const Output cancelled =
        RunOnPipes({"--from", "MyApp", "--to", "NewTool", "--answer", "cancel", source});
    EXPECT_EQ(cancelled.status, 1);
    EXPECT_EQ(cancelled.err,
              folder_notice + "zandrel-cli: 1 file left out: 1 .q" + f.extension +
                  "; --unlisted text converts unlisted text files\n"
                  "zandrel-cli: the stopped batch created 2 files and folders (--remove-partial "
                  "removes them):\n"
                  "zandrel-cli:   " +
                  mirror + "/\nzandrel-cli:   " + mirror + "/" + f.shown +
                  "NewTool.cpp (half-written)\n");

    // The existing mirror is said, and the output a folder stands in for fails.
    const std::string output = dir.path() + "/NewTool" + f.raw + "/" + f.raw + "NewTool.cpp";
    ASSERT_EQ(::unlink(output.c_str()), 0);
    ASSERT_EQ(::mkdir(output.c_str(), 0755), 0);
    const Output failed =
        RunOnPipes({"--from", "MyApp", "--to", "NewTool", "--answer", "convert", source});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err, folder_notice + "zandrel-cli: " + mirror +
                              " exists already: the files it holds will be overwritten\n"
                              "zandrel-cli: cannot write " +
                              mirror + "/" + f.shown +
                              "NewTool.cpp: not a regular file\n"
                              "zandrel-cli: 1 file left out: 1 .q" +
                              f.extension +
                              "; --unlisted text converts unlisted text files\n"
                              "zandrel-cli: the stopped batch created nothing\n");

    // A notice of two lines: its own line end stays one, the name's bytes are escaped.
    const std::string plain = dir / f.raw;
    ASSERT_EQ(::mkdir(plain.c_str(), 0755), 0);
    const Output refused = RunOnPipes({"--from", "MyApp", "--to", "NewTool", plain});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err,
              folder_notice + ProgramText("zandrel-cli: フォルダ ") + dir.path() + "/" + f.shown +
                  ProgramText(" の名前に変換元名称 MyApp が含まれていないので、変換先が元のフォル"
                              "ダと同じになります。\n名前に MyApp を含むフォルダ (例: ") +
                  dir.path() + ProgramText("/MyApp) にしてからドロップしてください。\n") +
                  "zandrel-cli: the stopped batch created nothing\n");
  }
}

TEST(EscapedNames, DryRunLinesAreEscapedAndTheLogKeepsItsBytes) {
  for (const Fragment& f : kFragments) {
    SCOPED_TRACE(f.name);
    TempDir dir;
    const std::string source = dir / ("MyApp" + f.raw);
    WriteFile(source + "/" + f.raw + "A.q" + f.raw, "x");
    WriteFile(source + "/" + f.raw + "MyApp.cpp", "MyApp\n");
    const Output run = RunOnPipes({"--from", "MyApp", "--to", "NewTool", "--dry-run", source});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string mirror = dir.path() + "/NewTool";
    EXPECT_EQ(run.out,
              ProgramText("#変換結果#\n") + "would create " + mirror + f.shown + "\nwould skip " +
                  source.substr(0, source.size() - f.raw.size()) + f.shown + "/" + f.shown + "A.q" +
                  f.shown + " (unlisted type .q" + f.extension + ")\nwould write " + mirror +
                  f.shown + "/" + f.shown + ProgramText("NewTool.cpp\n【ﾌｫﾙﾀﾞ一括変換】\n") +
                  mirror + f.raw +
                  ProgramText("\n2個のファイル(フォルダ)を作成しました\n変換終了しました\n"));
  }
}

TEST(EscapedNames, APathOrSettingsFileThatNamesNothingIsNamedEscaped) {
  for (const Fragment& f : kFragments) {
    SCOPED_TRACE(f.name);
    TempDir dir;
    const std::string missing = dir / ("gone" + f.raw);
    const Output path = RunOnPipes({"--from", "MyApp", "--to", "NewTool", missing});
    EXPECT_EQ(path.status, 1);
    EXPECT_EQ(path.err.find("cannot find " + dir.path() + "/gone" + f.shown + ": "), 13u)
        << path.err;
    const Output settings = RunOnPipes({"--settings", missing, "--list-types"});
    EXPECT_EQ(settings.status, 2);
    EXPECT_NE(settings.err.find(dir.path() + "/gone" + f.shown + ": "), std::string::npos)
        << settings.err;
    if (f.raw != f.shown) {
      EXPECT_EQ(settings.err.find(f.raw), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace zandrel
