// What the POSIX store tells of reading its file.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "platform/default_platform.h"
#include "platform/ini_settings_store.h"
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
    FsCode code;
    int error;
  } kCases[] = {
      {"read", dir / "ok/Zandrel.ini", FsCode::kOk, 0},
      {"missing", dir / "no/such/Zandrel.ini", FsCode::kNotFound, ENOENT},
      {"a file on the way", dir / "ok/Zandrel.ini/Zandrel.ini", FsCode::kNotFound, ENOTDIR},
      {"a folder", dir / "Zandrel.ini", FsCode::kNotRegularFile, EISDIR},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const IniSettingsStore store(DefaultFileSystem(), c.path);
    EXPECT_EQ(store.read_status().code(), c.code);
    EXPECT_EQ(store.read_status().reason(), c.error == 0 ? "" : std::strerror(c.error));
    // OpenSettingsStore reports a failure with the system's reason; a missing file reads as empty.
    const Status read = OpenSettingsStore(c.path).read;
    EXPECT_EQ(read.ToString(), c.code == FsCode::kOk || c.code == FsCode::kNotFound
                                   ? ""
                                   : "cannot read " + c.path + ": " + std::strerror(c.error));
  }
}

}  // namespace
}  // namespace zandrel
