// The fault wrapper passes on what a wrapped file tells of itself, so that what depends on it
// (a large file written by a thread of its own) runs through the wrapper as it runs without it.
#include "platform/testing/faulty_file_system.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/memory_file_system.h"

namespace zandrel {
namespace {

TEST(FaultyFileSystem, AWrappedFileTellsItsSizeAndPermissions) {
  const struct {
    const char* label;
    std::size_t size;
  } cases[] = {
      {"empty", 0},
      {"small", 17},
      {"large enough to be written behind", 5u << 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    MemoryFileSystem files;
    files.Put("/in", std::string(c.size, 'x'));
    FaultyFileSystem faulty(files);
    auto plain = files.OpenRead("/in");
    auto wrapped = faulty.OpenRead("/in");
    ASSERT_TRUE(plain.ok());
    ASSERT_TRUE(wrapped.ok());
    EXPECT_EQ((*plain)->Size(), c.size);
    EXPECT_EQ((*wrapped)->Size(), (*plain)->Size());
    EXPECT_EQ((*wrapped)->Permissions(), (*plain)->Permissions());
  }
}

}  // namespace
}  // namespace zandrel
