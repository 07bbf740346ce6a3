// A deep tree costs what a shallow one of as many entries does: each path is reached from the
// folders held on the way, never from the root again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "drop/drop_files.h"
#include "platform/posix/posix_file_system.h"
#include "tests/support/drop_fixture.h"

namespace zandrel {
namespace {

// Makes `depth` folders `name` one inside the other below `top`, each holding a file `file` with
// `bytes` when given; the deepest folder open, or -1.
int MakeDeep(const std::string& top, const char* name, int depth, const char* file = nullptr,
             std::string_view bytes = {}) {
  int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int i = 0; i < depth && fd >= 0; ++i) {
    if (file != nullptr) {
      const int out = ::openat(fd, file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (out < 0 || ::write(out, bytes.data(), bytes.size()) < 0) {
        ::close(fd);
        return -1;
      }
      ::close(out);
    }
    ::mkdirat(fd, name, 0755);
    const int next = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(fd);
    fd = next;
  }
  return fd;
}

// The bytes of `name` in the folder `dir`; "" when it cannot be read.
std::string ReadAt(int dir, const char* name) {
  const int fd = ::openat(dir, name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char buffer[64];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

class DeepTreeTest : public testing::DropFixture {
 protected:
  // The folders a drop of FooApp, `depth` levels deep with a file in each, opened below the held
  // roots; the mirror is checked at its deepest level.
  std::uint64_t FoldersOpenedMirroring(int depth);
};

std::uint64_t DeepTreeTest::FoldersOpenedMirroring(int depth) {
  PosixFileSystem files;
  const std::string root = dir / ("d" + std::to_string(depth));
  EXPECT_EQ(::mkdir(root.c_str(), 0755), 0);
  EXPECT_EQ(::mkdir((root + "/FooApp").c_str(), 0755), 0);
  const int bottom = MakeDeep(root + "/FooApp", "dd", depth, "Foo.cpp", "Foo\n");
  EXPECT_GE(bottom, 0);
  ::close(bottom);
  DropOptions options;
  options.jobs = 1;
  const auto r = Drop({root + "/FooApp"}, {.fs = &files, .options = &options});
  EXPECT_EQ(r.outcome.end, DropEnd::kFinished);
  EXPECT_EQ(r.outcome.converted, depth);
  EXPECT_EQ(r.outcome.failures, 0);
  // The deepest folder holds only its own file; the one above it, its file and that folder.
  const int mirrored = MakeDeep(root + "/BarApp", "dd", depth - 1);
  EXPECT_GE(mirrored, 0);
  EXPECT_EQ(ReadAt(mirrored, "Bar.cpp"), "Bar\n");
  struct stat st;
  EXPECT_EQ(::fstatat(mirrored, "dd", &st, AT_SYMLINK_NOFOLLOW), 0);
  ::close(mirrored);
  return files.FoldersOpened();
}

TEST_F(DeepTreeTest, FoldersOpenedGrowWithTheDepthNotItsSquare) {
  // 3,000 levels of "dd/" are over 9,000 bytes of path, past PATH_MAX.
  const std::uint64_t shallow = FoldersOpenedMirroring(1000);
  const std::uint64_t deep = FoldersOpenedMirroring(3000);
  // Each level is opened a few times at most (once below each root, again after a file's
  // folder was let go); from the root each time it would be millions.
  EXPECT_LE(deep, 4u * 3000u);
  EXPECT_LE(deep, 4 * shallow);
  EXPECT_GE(deep, 2u * 3000u - 1);  // every folder on both sides but the empty mirror bottom
}

}  // namespace
}  // namespace zandrel
