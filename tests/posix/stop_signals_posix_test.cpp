#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "cli/answer_line.h"
#include "cli/stop_signals.h"

namespace zandrel {
namespace {

// True once the thread `tid` of this process waits in read(2).
bool WaitsInRead(pid_t tid) {
  std::ifstream syscall("/proc/self/task/" + std::to_string(tid) + "/syscall");
  std::string number;
  return syscall >> number && number == "0";
}

// A signal may be taken by any thread that does not block it: one taken by a worker must still
// end the wait of the thread asking the question, not leave it reading for ever.
TEST(StopSignals, ASignalTakenByAnotherThreadEndsTheWaitForAnAnswer) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    int answer[2];
    ASSERT_EQ(::pipe(answer), 0);
    const int saved_stdin = ::dup(STDIN_FILENO);
    ::dup2(answer[0], STDIN_FILENO);
    std::clearerr(stdin);
    const pid_t asker = static_cast<pid_t>(::syscall(SYS_gettid));
    std::atomic<bool> stop{false};
    std::string line;
    AnswerLine read = AnswerLine::kLine;
    {
      const StopSignals signals(stop);
      std::thread other([&] {
        while (!WaitsInRead(asker)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ::pthread_kill(::pthread_self(), signal);  // taken here, on this thread
        // Should the asker still wait, an answer sets it free, so that the test fails, not hangs.
        for (int i = 0; i < 500 && WaitsInRead(asker); ++i) {
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (WaitsInRead(asker)) (void)!::write(answer[1], "y\n", 2);
      });
      read = ReadAnswerLine(stdin, line, &stop);
      other.join();
    }
    EXPECT_EQ(read, AnswerLine::kEnd) << "the answer read: " << line;
    EXPECT_TRUE(stop.load());
    ::dup2(saved_stdin, STDIN_FILENO);
    ::close(saved_stdin);
    ::close(answer[0]);
    ::close(answer[1]);
    std::clearerr(stdin);
  }
}

}  // namespace
}  // namespace zandrel
