// zandrel-bench-measure COMMAND [ARG...]: runs COMMAND with its standard output discarded and
// prints "SECONDS PEAK_KB STATUS": its wall time, its peak resident memory in KiB and its exit
// status (128 + the signal when one ended it).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

double Now() {
  timespec t;
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: zandrel-bench-measure COMMAND [ARG...]\n", stderr);
    return 2;
  }
  const double start = Now();
  const pid_t pid = ::fork();
  if (pid < 0) {
    std::perror("zandrel-bench-measure: fork");
    return 1;
  }
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null < 0 || ::dup2(null, STDOUT_FILENO) < 0) _exit(127);
    ::execvp(argv[1], argv + 1);
    std::fprintf(stderr, "zandrel-bench-measure: %s: %s\n", argv[1], std::strerror(errno));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  while (::wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      std::perror("zandrel-bench-measure: wait4");
      return 1;
    }
  }
  const double seconds = Now() - start;
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::printf("%.6f %ld %d\n", seconds, usage.ru_maxrss, code);
  return 0;
}
