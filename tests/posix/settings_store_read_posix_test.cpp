// What the POSIX store tells of reading its file.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "platform/default_platform.h"
#include "platform/posix/posix_settings_store.h"
#include "tests/support/temp_dir.h"

namespace zandrel {
namespace {

using testing::TempDir;
using testing::WriteFile;

TEST(SettingsStoreReadTest, PosixStoreTellsAMissingFileFromAnUnreadableOne) {
  TempDir dir;
  WriteFile(dir / "Zandrel.ini/inside", "[Rename]\r\nfrom=abc\r\n");  // a folder in the way
  WriteFile(dir / "ok/Zandrel.ini", "[Rename]\r\nfrom=abc\r\n");
  const struct {
    const char* name;
    std::string path;
    ReadStatus status;
    int error;
  } kCases[] = {
      {"read", dir / "ok/Zandrel.ini", ReadStatus::kRead, 0},
      {"missing", dir / "no/such/Zandrel.ini", ReadStatus::kMissing, 0},
      {"a folder", dir / "Zandrel.ini", ReadStatus::kFailed, EISDIR},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const PosixSettingsStore store(c.path);
    EXPECT_EQ(store.read_status(), c.status);
    EXPECT_EQ(store.read_error(), c.error);
    // OpenSettingsStore reports the failure with the system's reason.
    const Status read = OpenSettingsStore(c.path).read;
    EXPECT_EQ(read.ToString(),
              c.error == 0 ? "" : "cannot read " + c.path + ": " + std::strerror(c.error));
  }
}

}  // namespace
}  // namespace zandrel
