// zandrel-cli stopped by a signal while it waits at a question: the batch ends as a cancel does,
// says (or removes) what it created, and the run exits with the signal's status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/program_text.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace zandrel {
namespace {

using testing::Exists;
using testing::ProgramText;
using testing::ReadFile;
using testing::TempDir;
using testing::WithDir;
using testing::WriteFile;

// What one run left behind; err joins the text read before the signal with the text read after it.
struct Stopped {
  int exit_status = -1;  // -1 when it did not exit on its own
  std::string out, err;
};

// Reads `fd` until it ends.
std::string ReadToEnd(int fd) {
  std::string text;
  char buffer[4096];
  // read gives 0 only once every write end of the pipe is closed, so the caller must have closed
  // its own copy first. An error ends the loop too, and the text so far is returned.
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

// Runs zandrel-cli with `args`, its standard input a pipe kept open; once `waits_for` shows on
// its stderr, sends it `signal`, then collects what it did.
Stopped SignalAtQuestion(const std::vector<std::string>& args, const std::string& waits_for,
                         int signal) {
  int in[2], out[2], err[2];
  EXPECT_EQ(::pipe(in), 0);
  EXPECT_EQ(::pipe(out), 0);
  EXPECT_EQ(::pipe(err), 0);
  const std::string cli = testing::CliPath();
  // Built before the fork, so that the child makes only plain system calls between fork and exec.
  std::vector<char*> argv{const_cast<char*>(cli.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    // The child keeps only the copies on 0, 1 and 2. If it held in[1] too, its standard input
    // could never end.
    for (const int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
    // The test's own handling of these signals is not the program's.
    for (const int s : {SIGINT, SIGTERM, SIGHUP}) ::signal(s, SIG_DFL);
    ::execv(cli.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  Stopped stopped;
  char buffer[4096];
  // The search runs over all the text so far, because the question may arrive split between two
  // reads.
  while (stopped.err.find(waits_for) == std::string::npos) {
    pollfd pfd = {err[0], POLLIN, 0};
    // Twenty seconds without output, or the end of stderr below, gives up the wait, so a run that
    // never asks cannot hang the test.
    if (::poll(&pfd, 1, 20000) <= 0) break;
    const ssize_t n = ::read(err[0], buffer, sizeof buffer);
    if (n <= 0) break;
    stopped.err.append(buffer, static_cast<std::size_t>(n));
  }
  // The function goes on after a failure here: the signal is still sent and the child still
  // collected.
  EXPECT_NE(stopped.err.find(waits_for), std::string::npos) << "no question: " << stopped.err;
  ::kill(pid, signal);
  stopped.err += ReadToEnd(err[0]);
  stopped.out = ReadToEnd(out[0]);
  ::close(in[1]);
  ::close(out[0]);
  ::close(err[0]);
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, 0), pid);
  // A child killed by the signal itself leaves -1, so an expected status such as 130 proves that
  // the program handled the signal and exited on its own.
  if (WIFEXITED(status)) stopped.exit_status = WEXITSTATUS(status);
  return stopped;
}

TEST(CliSignals, AStopWhileAskingEndsTheBatchAsACancel) {
  const struct {
    int signal;
    // 128 plus the signal's number, as shells report it: SIGINT is 2 and gives 130, SIGTERM 15
    // gives 143, SIGHUP 1 gives 129.
    int exit_status;
    bool remove_partial;
  } kCases[] = {
      {SIGINT, 130, false}, {SIGTERM, 143, false}, {SIGHUP, 129, false},
      {SIGINT, 130, true},  {SIGTERM, 143, true},  {SIGHUP, 129, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.remove_partial ? ", --remove-partial" : ""));
    TempDir dir;
    // The child inherits the test's environment; naming an empty settings file keeps the tester's
    // own settings out of the run.
    WriteFile(dir / "defaults.ini", "");
    WriteFile(dir / "FooApp/a.cpp", "Foo\n");
    // The second line's FoO differs in case from FROM and raises the question. By then a.cpp is
    // finished, b.cpp is begun and c.cpp is untouched, so the stop meets all three states.
    WriteFile(dir / "FooApp/b.cpp", "Foo\nFoO\n");  // asks
    WriteFile(dir / "FooApp/c.cpp", "Foo\n");
    std::vector<std::string> args = {"--from", "Foo",        "--to",
                                     "Bar",    "--settings", dir / "defaults.ini"};
    if (c.remove_partial) args.push_back("--remove-partial");
    args.push_back(dir / "FooApp");
    const Stopped run = SignalAtQuestion(args, ProgramText("全ファイルで全置換 ? "), c.signal);
    EXPECT_EQ(run.exit_status, c.exit_status) << run.err;
    if (c.remove_partial) {
      // The three are the folder BarApp, a.cpp in it and the half-written b.cpp.
      EXPECT_NE(run.err.find("zandrel-cli: removed 3 of the 3 files and folders the batch "
                             "created\n"),
                std::string::npos)
          << run.err;
      EXPECT_FALSE(Exists(dir / "BarApp"));
    } else {
      EXPECT_NE(run.err.find(WithDir(dir,
                                     "zandrel-cli: the stopped batch created 3 files and "
                                     "folders (--remove-partial removes them):\n"
                                     "zandrel-cli:   DIR/BarApp/\n"
                                     "zandrel-cli:   DIR/BarApp/a.cpp\n"
                                     "zandrel-cli:   DIR/BarApp/b.cpp (half-written)\n")),
                std::string::npos)
          << run.err;
      EXPECT_EQ(ReadFile(dir / "BarApp/a.cpp"), "Bar\n");
      EXPECT_FALSE(Exists(dir / "BarApp/c.cpp"));
    }
    // Whether the partial output is kept or removed, the source stays as it was.
    EXPECT_EQ(ReadFile(dir / "FooApp/b.cpp"), "Foo\nFoO\n");
  }
}

}  // namespace
}  // namespace zandrel
