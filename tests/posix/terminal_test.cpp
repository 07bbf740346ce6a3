// A terminal that goes away during a question ends the file as a cancel, never a hang or a
// half-written output; the run exits as a hang-up does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace zandrel {
namespace {

using testing::Exists;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

TEST(Terminal, HangUpDuringAQuestionCancels) {
  TempDir dir;
  WriteFile(dir / "a.cpp", "MyApp\nMyapp\n");
  WriteFile(dir / "b.cpp", "MyApp\n");
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  int log_pipe[2];
  ASSERT_EQ(::pipe(log_pipe), 0);
  const std::string cli = testing::CliPath();
  const std::string a = dir / "a.cpp", b = dir / "b.cpp";
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The terminal becomes the child's controlling terminal, as in an interactive shell.
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    ::dup2(slave, 0);
    ::dup2(log_pipe[1], 1);
    ::dup2(slave, 2);
    ::close(master);
    ::execl(cli.c_str(), cli.c_str(), "--from", "MyApp", "--to", "NewTool", a.c_str(), b.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(slave);
  ::close(log_pipe[1]);
  // Wait for the question's answer line, then hang up.
  std::string seen;
  char buffer[4096];
  while (seen.find("全ファイルで全置換 ? ") == std::string::npos) {
    pollfd pfd = {master, POLLIN, 0};
    ASSERT_GT(::poll(&pfd, 1, 20000), 0) << "no question: " << seen;
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    ASSERT_GT(n, 0);
    seen.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(master);
  std::string log;
  for (ssize_t n; (n = ::read(log_pipe[0], buffer, sizeof buffer)) > 0;) {
    log.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(log_pipe[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 129);
  EXPECT_EQ(log, "#変換結果#\na.cpp Abort(May be.. Spell miss)\n変換元名称が違っています。\n");
  EXPECT_FALSE(Exists(dir / "$a.cpp"));
  EXPECT_FALSE(Exists(dir / "$b.cpp"));
  EXPECT_EQ(ReadFile(a), "MyApp\nMyapp\n");
}

// On a terminal, stderr shows a folder batch's progress on one line, done of the files listed
// with a percentage, and then the removal's; the log on stdout never holds it.
TEST(Terminal, ShowsTheProgressOfABatchAndOfItsRemoval) {
  TempDir dir;
  WriteFile(dir / "MyApp/a.cpp", "MyApp\n");
  WriteFile(dir / "MyApp/b.cpp", "MyApp\nMyapp\n");  // cancelled there
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  int log_pipe[2];
  ASSERT_EQ(::pipe(log_pipe), 0);
  const std::string cli = testing::CliPath();
  const std::string folder = dir / "MyApp";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    ::dup2(slave, 0);
    ::dup2(log_pipe[1], 1);
    ::dup2(slave, 2);
    ::close(master);
    ::execl(cli.c_str(), cli.c_str(), "--from", "MyApp", "--to", "NewTool", "--answer", "cancel",
            "--jobs", "1", "--remove-partial", folder.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(slave);
  ::close(log_pipe[1]);
  std::string shown;
  char buffer[4096];
  for (;;) {
    pollfd pfd = {master, POLLIN, 0};
    ASSERT_GT(::poll(&pfd, 1, 20000), 0) << "no end: " << shown;
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // the program ended: the terminal's other side is closed
    shown.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(master);
  std::string log;
  for (ssize_t n; (n = ::read(log_pipe[0], buffer, sizeof buffer)) > 0;) {
    log.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(log_pipe[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // The mirror is made once the folder is listed: none of its two files is done yet.
  EXPECT_NE(shown.find("\r\x1b[Kzandrel-cli: files 0/2 (0%), 1 created ..."), std::string::npos)
      << shown;
  // The mirror, a.cpp and the half-written b.cpp, newest first.
  EXPECT_NE(shown.find("\r\x1b[Kzandrel-cli: removing 1/3 (33%) ..."), std::string::npos) << shown;
  EXPECT_EQ(log.find("zandrel-cli:"), std::string::npos) << log;
  EXPECT_FALSE(Exists(dir / "NewTool"));
}

}  // namespace
}  // namespace zandrel
