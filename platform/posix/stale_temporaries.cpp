#include "platform/posix/stale_temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

namespace zandrel {
namespace {

// What /proc/PID/stat says of a process.
struct ProcessStat {
  char state = '?';
  std::uint64_t start = 0;
};

// Reads the stat file `path` (as /proc/self/stat); nullopt when it cannot be read.
std::optional<ProcessStat> ReadStat(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char buffer[1024];
  ssize_t n;
  do {
    n = ::read(fd, buffer, sizeof buffer - 1);
  } while (n < 0 && errno == EINTR);
  ::close(fd);
  if (n <= 0) return std::nullopt;
  const std::string_view text(buffer, static_cast<std::size_t>(n));
  // The command's name (field 2) is in parentheses and may hold anything: count after the last.
  const std::size_t close = text.rfind(')');
  if (close == std::string_view::npos) return std::nullopt;
  ProcessStat stat;
  int field = 2;
  std::size_t at = close + 1;
  while (at < text.size() && field < 22) {
    while (at < text.size() && text[at] == ' ') ++at;
    const std::size_t end = std::min(text.find(' ', at), text.size());
    ++field;
    if (field == 3 && end > at) stat.state = text[at];
    if (field == 22) {
      std::uint64_t value = 0;
      for (std::size_t i = at; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
      }
      stat.start = value;
    }
    at = end;
  }
  if (field < 22) return std::nullopt;
  return stat;
}

}  // namespace

TemporaryWriter ThisWriter() {
  static const TemporaryWriter writer = [] {
    const std::optional<ProcessStat> stat = ReadStat("/proc/self/stat");
    return TemporaryWriter{static_cast<long>(::getpid()), stat ? stat->start : 0};
  }();
  // A child made by fork() has an id of its own; its start is read anew.
  if (writer.pid != static_cast<long>(::getpid())) {
    const std::optional<ProcessStat> stat = ReadStat("/proc/self/stat");
    return TemporaryWriter{static_cast<long>(::getpid()), stat ? stat->start : 0};
  }
  return writer;
}

std::string NewTemporaryName() {
  static std::atomic<std::uint64_t> counter{0};
  return TemporaryNameOf(ThisWriter(), counter.fetch_add(1));
}

bool WriterRuns(const TemporaryWriter& writer) {
  if (writer.pid <= 0) return false;
  const std::optional<ProcessStat> stat = ReadStat("/proc/" + std::to_string(writer.pid) + "/stat");
  if (stat && writer.start != 0) {
    return stat->start == writer.start && stat->state != 'Z' && stat->state != 'X';
  }
  if (stat) return stat->state != 'Z' && stat->state != 'X';
  if (ReadStat("/proc/self/stat")) return false;  // /proc answers: no such process
  // No /proc to ask: a process with that id may be the writer.
  return ::kill(static_cast<pid_t>(writer.pid), 0) == 0 || errno == EPERM;
}

std::size_t RemoveStaleTemporariesAt(int dir, uid_t owner) {
  // A descriptor of its own to list with, so that `dir` is left as it was.
  const int list_fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (list_fd < 0) return 0;
  DIR* folder = ::fdopendir(list_fd);
  if (folder == nullptr) {
    ::close(list_fd);
    return 0;
  }
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(folder)) {
    if (WriterOfTemporary(entry->d_name)) names.emplace_back(entry->d_name);
  }
  ::closedir(folder);
  std::size_t removed = 0;
  for (const std::string& name : names) {
    struct stat st;
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_uid != owner) continue;
    if (WriterRuns(*WriterOfTemporary(name))) continue;
    if (::unlinkat(dir, name.c_str(), 0) == 0) ++removed;
  }
  return removed;
}

}  // namespace zandrel
