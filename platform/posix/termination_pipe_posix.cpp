/*
 * Turns SIGTERM into a byte on a pipe. The first TerminationPipe() call creates the pipe and
 * installs the handler; later calls return the same read end, or -1 if that setup failed.
 */
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/termination_pipe.h"

namespace zandrel {
namespace {

int g_write_end = -1;  // written by the handler alone

void OnTerminate(int) {
  const int saved = errno;  // the interrupted code may be about to read errno
  const char byte = 't';
  [[maybe_unused]] const ssize_t written = ::write(g_write_end, &byte, 1);
  errno = saved;
}

int MakePipe() {
  int ends[2];
  // Non-blocking, so a full pipe cannot stall the handler and draining stops once the pipe is
  // empty.
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
  // Set before sigaction, because the handler may run as soon as it is installed.
  g_write_end = ends[1];
  struct sigaction action = {};
  action.sa_handler = OnTerminate;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  if (::sigaction(SIGTERM, &action, nullptr) != 0) {
    ::close(ends[0]);
    ::close(ends[1]);
    g_write_end = -1;
    return -1;
  }
  return ends[0];
}

}  // namespace

int TerminationPipe() {
  static const int read_end = MakePipe();
  return read_end;
}

void DrainTerminationPipe(int fd) {
  char buffer[64];
  while (fd >= 0 && ::read(fd, buffer, sizeof buffer) > 0) {
  }
}

}  // namespace zandrel
