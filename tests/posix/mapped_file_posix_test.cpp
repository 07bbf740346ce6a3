// Files read in place on POSIX: a file cut short under its view reads zeros past its new end
// instead of ending the process, a change since the opening fails Check(), released pages read
// back the same, and a SIGBUS on an address no view holds goes where it went before.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/messages.h"
#include "platform/posix/posix_file_system.h"
#include "tests/support/temp_dir.h"

namespace zandrel {
namespace {

using testing::TempDir;
using testing::WriteFile;

const std::size_t kPage = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));

// `size` bytes, none of them 0, so that a byte read as 0 stands out.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(1 + i * 7 % 251);
  return bytes;
}

// The view of the file at `path`; null when the system gave none. The file itself is closed.
std::unique_ptr<MappedFile> MapPath(const std::string& path) {
  PosixFileSystem files;
  auto in = files.OpenRead(path);
  return in ? (*in)->Map() : nullptr;
}

// Runs `change` on a descriptor of the file at `path` open for reading and writing.
template <typename Change>
void ChangeFile(const std::string& path, Change change) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  change(fd);
  ::close(fd);
}

// Makes `change` to the file open at `fd` again until its change time is no longer that of
// `opened`: changes within one tick of the system's clock leave it as it was.
template <typename Change>
void UntilItsChangeTimeMoves(int fd, const struct stat& opened, Change change) {
  struct stat now;
  do {
    change();
    ASSERT_EQ(::fstat(fd, &now), 0);
  } while (now.st_ctim.tv_sec == opened.st_ctim.tv_sec &&
           now.st_ctim.tv_nsec == opened.st_ctim.tv_nsec);
}

void ExpectChanged(const Status& checked, const std::string& path) {
  EXPECT_FALSE(checked.ok());
  EXPECT_EQ(checked.action(), FsAction::kRead);
  EXPECT_EQ(checked.code(), FsCode::kSystem);
  EXPECT_EQ(checked.path(), path);
  EXPECT_EQ(checked.reason(), platform_text::kChangedWhileRead);
}

TEST(MappedFilePosix, AFileCutShortReadsZerosPastItsNewEnd) {
  const std::size_t size = 5 * kPage + 123;
  const struct {
    const char* name;
    std::size_t cut;  // the file's new size
    bool backwards;   // the view read from its end to its start
  } kCases[] = {
      {"to nothing", 0, false},
      {"to half, inside a page", size / 2, false},
      {"to half, read from the end", size / 2, true},
      {"to a page boundary", 2 * kPage, false},
      {"to a page boundary, read from the end", 2 * kPage, true},
      {"by one byte, inside the last page", size - 1, false},
  };
  const std::string original = Pattern(size);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir / "cut.bin";
    WriteFile(path, original);
    const std::unique_ptr<MappedFile> view = MapPath(path);
    ASSERT_TRUE(view);
    ChangeFile(path, [&](int fd) { ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(c.cut)), 0); });
    const std::string_view bytes = view->Bytes();
    ASSERT_EQ(bytes.size(), size);
    std::size_t wrong = 0, first_wrong = size;
    for (std::size_t n = 0; n < size; ++n) {
      const std::size_t i = c.backwards ? size - 1 - n : n;
      const char expected = i < c.cut ? original[i] : '\0';
      if (bytes[i] != expected && wrong++ == 0) first_wrong = i;
    }
    EXPECT_EQ(wrong, 0u) << "first at " << first_wrong;
    ExpectChanged(view->Check(), path);
  }
}

TEST(MappedFilePosix, ThreadsReadingAFileCutShortAtOnceAllReadZerosPastItsEnd) {
  const std::size_t size = 64 * kPage;
  const std::size_t cut = 3 * kPage + 10;
  const std::string original = Pattern(size);
  TempDir dir;
  const std::string path = dir / "shared.bin";
  WriteFile(path, original);
  const std::unique_ptr<MappedFile> view = MapPath(path);
  ASSERT_TRUE(view);
  ChangeFile(path, [&](int fd) { ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(cut)), 0); });
  // Each thread reads every page once, starting at a page of its own and wrapping around.
  constexpr std::size_t kThreads = 4;
  std::size_t wrong[kThreads] = {};
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const std::string_view bytes = view->Bytes();
      for (std::size_t n = 0; n < size; ++n) {
        const std::size_t i = (n + t * size / kThreads) % size;
        if (bytes[i] != (i < cut ? original[i] : '\0')) ++wrong[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[t], 0u) << "thread " << t;
  ExpectChanged(view->Check(), path);
}

TEST(MappedFilePosix, CheckTellsAChangeOfSizeOrTimes) {
  const std::string original = Pattern(3 * kPage);
  const struct {
    const char* name;
    void (*change)(int fd, const struct stat& opened);
    bool ok;
  } kCases[] = {
      {"untouched", [](int, const struct stat&) {}, true},
      // Setting times moves the change time, which no one can put back.
      {"its times set to what they were",
       [](int fd, const struct stat& opened) {
         const timespec times[2] = {opened.st_atim, opened.st_mtim};
         ASSERT_EQ(::futimens(fd, times), 0);
       },
       false},
      {"rewritten at the same size, its time put back",
       [](int fd, const struct stat& opened) {
         const std::string other(static_cast<std::size_t>(opened.st_size), 'x');
         ASSERT_EQ(::pwrite(fd, other.data(), other.size(), 0), static_cast<ssize_t>(other.size()));
         const timespec times[2] = {opened.st_atim, opened.st_mtim};
         ASSERT_EQ(::futimens(fd, times), 0);
       },
       false},
      {"modified a second later",
       [](int fd, const struct stat& opened) {
         timespec times[2] = {opened.st_atim, opened.st_mtim};
         times[1].tv_sec += 1;
         ASSERT_EQ(::futimens(fd, times), 0);
       },
       false},
      {"modified a nanosecond later",
       [](int fd, const struct stat& opened) {
         timespec times[2] = {opened.st_atim, opened.st_mtim};
         times[1].tv_nsec = (times[1].tv_nsec + 1) % 1000000000;
         ASSERT_EQ(::futimens(fd, times), 0);
       },
       false},
      {"grown, its time put back",
       [](int fd, const struct stat& opened) {
         ASSERT_EQ(::pwrite(fd, "more", 4, opened.st_size), 4);
         const timespec times[2] = {opened.st_atim, opened.st_mtim};
         ASSERT_EQ(::futimens(fd, times), 0);
       },
       false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir / "checked.bin";
    WriteFile(path, original);
    struct stat opened;
    ASSERT_EQ(::stat(path.c_str(), &opened), 0);
    const std::unique_ptr<MappedFile> view = MapPath(path);
    ASSERT_TRUE(view);
    ChangeFile(path, [&](int fd) {
      if (c.ok) {
        c.change(fd, opened);
      } else {
        UntilItsChangeTimeMoves(fd, opened, [&] { c.change(fd, opened); });
      }
    });
    if (c.ok) {
      EXPECT_TRUE(view->Check().ok()) << view->Check().ToString();
    } else {
      ExpectChanged(view->Check(), path);
    }
    // The view shows the file as it is now.
    EXPECT_TRUE(view->Bytes() == testing::ReadFile(path).substr(0, original.size()));
  }
}

TEST(MappedFilePosix, APageLostStaysAFailureWhenTheFileComesBack) {
  const std::string original = Pattern(4 * kPage);
  for (const bool touched : {false, true}) {
    SCOPED_TRACE(touched ? "read while cut short" : "not read while cut short");
    TempDir dir;
    const std::string path = dir / "back.bin";
    WriteFile(path, original);
    struct stat opened;
    ASSERT_EQ(::stat(path.c_str(), &opened), 0);
    const std::unique_ptr<MappedFile> view = MapPath(path);
    ASSERT_TRUE(view);
    ChangeFile(path, [&](int fd) { ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kPage)), 0); });
    if (touched) {
      EXPECT_EQ(view->Bytes()[3 * kPage], '\0');
    }
    // The same bytes, size and modification time as at the opening; the change time moved.
    ChangeFile(path, [&](int fd) {
      UntilItsChangeTimeMoves(fd, opened, [&] {
        ASSERT_EQ(::pwrite(fd, original.data(), original.size(), 0),
                  static_cast<ssize_t>(original.size()));
        const timespec times[2] = {opened.st_atim, opened.st_mtim};
        ASSERT_EQ(::futimens(fd, times), 0);
      });
    });
    ExpectChanged(view->Check(), path);
    // Pages never lost read the file's bytes again; lost ones stay zeros.
    EXPECT_EQ(view->Bytes() == original, !touched);
  }
}

// The memory of the mapping that starts at `begin` held in this process, in KiB, as
// /proc/self/smaps says; -1 when it does not say.
long ResidentKiB(const void* begin) {
  std::ifstream smaps("/proc/self/smaps");
  char start[32];
  std::snprintf(start, sizeof start, "%lx-", reinterpret_cast<unsigned long>(begin));
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    if (line.rfind(start, 0) == 0) inside = true;
    if (inside && line.rfind("Rss:", 0) == 0) return std::stol(line.substr(4));
  }
  return -1;
}

TEST(MappedFilePosix, ReleasedPagesReadTheSameAndLeaveMemory) {
  const std::size_t size = 8 * kPage + 5;  // 9 pages, the last of them partly
  const std::string original = Pattern(size);
  TempDir dir;
  const std::string path = dir / "released.bin";
  WriteFile(path, original);
  const std::unique_ptr<MappedFile> view = MapPath(path);
  ASSERT_TRUE(view);
  constexpr std::size_t kMax = static_cast<std::size_t>(-1);
  const struct {
    const char* name;
    std::size_t begin, end;
    std::size_t pages;  // given back: the whole pages inside, the last one up to the file's end
  } kRanges[] = {
      {"nothing", 10, 10, 0},
      {"backwards", 3 * kPage, kPage, 0},
      {"inside one page", kPage + 1, 2 * kPage - 1, 0},
      {"across pages, not on their bounds", kPage / 2, 5 * kPage + 7, 4},
      {"on page bounds", 2 * kPage, 4 * kPage, 2},
      {"the last pages and past the end", 7 * kPage, size + 4 * kPage, 2},
      {"past the end only", size + 1, size + kPage, 0},
      {"far past the end", kMax - 1, kMax, 0},
      {"the whole file", 0, size, 9},
  };
  const long page_kib = static_cast<long>(kPage / 1024);
  for (const auto& c : kRanges) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(view->Bytes() == original);  // every page in memory
    const long before = ResidentKiB(view->Bytes().data());
    view->Release(c.begin, c.end);
    const long after = ResidentKiB(view->Bytes().data());
    if (before >= 0) {
      EXPECT_EQ(before, 9 * page_kib);
      EXPECT_EQ(before - after, static_cast<long>(c.pages) * page_kib);
    }
    EXPECT_TRUE(view->Bytes() == original);
  }
  view->Release(0, size);
  view->Release(0, 4 * kPage);  // again, on pages not in memory
  EXPECT_TRUE(view->Bytes() == original);
  EXPECT_TRUE(view->Check().ok());
}

TEST(MappedFilePosix, ViewsBeyondTheLimitAreNotMadeAndTheFileIsReadInstead) {
  const std::string original = Pattern(kPage + 1);
  TempDir dir;
  const std::string path = dir / "many.bin";
  WriteFile(path, original);
  PosixFileSystem files;
  std::vector<std::unique_ptr<MappedFile>> views;
  for (int i = 0; i < 64; ++i) {
    auto in = files.OpenRead(path);
    ASSERT_TRUE(in);
    views.push_back((*in)->Map());
    ASSERT_TRUE(views.back()) << "view " << i;
  }
  auto in = files.OpenRead(path);
  ASSERT_TRUE(in);
  EXPECT_FALSE((*in)->Map());
  std::string read(original.size() + 1, '\0');
  const StatusOr<std::size_t> got = (*in)->Read(read.data(), read.size());
  ASSERT_TRUE(got);
  EXPECT_EQ(read.substr(0, *got), original);
  views.pop_back();
  const std::unique_ptr<MappedFile> again = MapPath(path);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->Bytes() == original);
  for (const auto& view : views) EXPECT_TRUE(view->Bytes() == original);
}

// How the child of a death test has SIGBUS handled before its first view.
enum class Before {
  kAsStarted,    // as the test program started: the sanitizer's handler, if any
  kDefault,      // SIG_DFL
  kHandler,      // a handler of the signal alone
  kInfoHandler,  // a handler told where the fault is
};

const volatile char* g_touched = nullptr;  // the byte the child touches

void ExitOnBus(int) { ::_exit(43); }
void ExitOnBusAt(int, siginfo_t* info, void*) { ::_exit(info->si_addr == g_touched ? 42 : 41); }

// In a child of its own: makes a view (so the SIGBUS handler is there), then touches a page of
// another file cut short under a mapping that is no view. Ends with 0 when the touch reads, with
// 3 when something could not be laid out.
void TouchAPageNoViewHolds(Before before) {
  const rlimit no_core = {0, 0};
  ::setrlimit(RLIMIT_CORE, &no_core);
  struct sigaction action = {};
  sigemptyset(&action.sa_mask);
  if (before == Before::kDefault) action.sa_handler = SIG_DFL;
  if (before == Before::kHandler) action.sa_handler = ExitOnBus;
  if (before == Before::kInfoHandler) {
    action.sa_sigaction = ExitOnBusAt;
    action.sa_flags = SA_SIGINFO;
  }
  if (before != Before::kAsStarted && ::sigaction(SIGBUS, &action, nullptr) != 0) ::_exit(3);
  std::string folder = std::string(::testing::TempDir()) + "zandrel-bus-XXXXXX";
  if (::mkdtemp(folder.data()) == nullptr) ::_exit(3);
  const std::string viewed = folder + "/viewed.bin", other = folder + "/other.bin";
  const std::string bytes = Pattern(2 * kPage);
  WriteFile(viewed, bytes);
  WriteFile(other, bytes);
  const std::unique_ptr<MappedFile> view = MapPath(viewed);
  const int fd = ::open(other.c_str(), O_RDWR | O_CLOEXEC);
  void* mapping = fd < 0 ? MAP_FAILED : ::mmap(nullptr, 2 * kPage, PROT_READ, MAP_SHARED, fd, 0);
  const bool laid_out = view && mapping != MAP_FAILED && ::ftruncate(fd, 0) == 0;
  ::unlink(viewed.c_str());
  ::unlink(other.c_str());
  ::rmdir(folder.c_str());
  if (!laid_out) ::_exit(3);
  g_touched = static_cast<const char*>(mapping) + kPage;
  const char byte = *g_touched;
  ::_exit(byte == bytes[kPage] ? 0 : 4);
}

TEST(MappedFilePosix, ASigbusNoViewHoldsGoesWhereItWentBefore) {
  // Each child starts the test program afresh, so its first view installs the handler there.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer's own handler reports the fault and exits with 1.
  EXPECT_EXIT(TouchAPageNoViewHolds(Before::kAsStarted), ::testing::ExitedWithCode(1),
              "AddressSanitizer.*BUS");
#else
  EXPECT_EXIT(TouchAPageNoViewHolds(Before::kAsStarted), ::testing::KilledBySignal(SIGBUS), "");
#endif
  EXPECT_EXIT(TouchAPageNoViewHolds(Before::kDefault), ::testing::KilledBySignal(SIGBUS), "");
  EXPECT_EXIT(TouchAPageNoViewHolds(Before::kHandler), ::testing::ExitedWithCode(43), "");
  EXPECT_EXIT(TouchAPageNoViewHolds(Before::kInfoHandler), ::testing::ExitedWithCode(42), "");
}

}  // namespace
}  // namespace zandrel
