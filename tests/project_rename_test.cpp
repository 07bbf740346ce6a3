// A small Visual Studio project (a UTF-16LE .rc and resource.h, a .vcxproj with its .filters, a
// Makefile, a Git folder) renamed whole: no old name is left in any name or content, and every
// source file has its counterpart.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "cli/run_cli.h"
#include "platform/default_platform.h"
#include "tests/support/cli_run.h"
#include "tests/support/temp_dir.h"

namespace zandrel {
namespace {

namespace stdfs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// `bytes` decoded from UTF-16LE after its byte-order mark when it has one, else as it is; only
// ASCII is kept, which is all the old name consists of.
std::string AsciiOf(const std::string& bytes) {
  if (bytes.size() < 2 || bytes[0] != '\xFF' || bytes[1] != '\xFE') return bytes;
  std::string text;
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
    const unsigned unit =
        static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8;
    text += unit < 0x80 ? static_cast<char>(unit) : '?';
  }
  return text;
}

bool HoldsOldName(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return text.find("mytool") != std::string::npos;
}

TEST(ProjectRename, AVisualStudioProjectIsRenamedCompletely) {
  TempDir dir;
  const stdfs::path fixture = stdfs::path(ZANDREL_SOURCE_DIR) / "tests/fixtures/MyTool";
  stdfs::copy(fixture, stdfs::path(dir / "MyTool"), stdfs::copy_options::recursive);
  // A Git folder cannot be committed inside the repository, so the test makes it.
  WriteFile(dir / "MyTool/.git/HEAD", "ref: refs/heads/main\n");
  WriteFile(dir / "MyTool/.git/description", "MyTool repository\n");

  WriteFile(dir / "defaults.ini", "");  // no table: the built-in one
  const std::vector<std::string> args = {
      "zandrel-cli", "--from",     "MyTool", "--to",          "NewTool",    "--answer",
      "all",         "--unlisted", "text",   "--exclude-vcs", "--settings", dir / "defaults.ini",
      dir / "MyTool"};
  const std::unique_ptr<FileSystem> fs = DefaultFileSystem();
  const testing::CliRun run = testing::RunCliInProcess(*fs, args);
  ASSERT_EQ(run.status, 0) << run.err;

  const stdfs::path source = dir / "MyTool";
  const stdfs::path mirror = dir / "NewTool";
  int files = 0;
  for (const auto& entry : stdfs::recursive_directory_iterator(source)) {
    const std::string relative = stdfs::relative(entry.path(), source).generic_string();
    if (relative.rfind(".git", 0) == 0) continue;
    SCOPED_TRACE(relative);
    std::string renamed = relative;
    for (std::size_t at; (at = renamed.find("MyTool")) != std::string::npos;) {
      renamed.replace(at, 6, "NewTool");
    }
    const stdfs::path counterpart = mirror / renamed;
    ASSERT_TRUE(stdfs::exists(counterpart));
    EXPECT_FALSE(HoldsOldName(stdfs::relative(counterpart, dir.path()).generic_string()));
    if (entry.is_regular_file()) {
      ++files;
      EXPECT_FALSE(HoldsOldName(AsciiOf(ReadFile(counterpart.string()))));
    }
  }
  EXPECT_EQ(files, 10);
  EXPECT_FALSE(stdfs::exists(mirror / ".git"));
  // UTF-16 stays UTF-16, with its byte-order mark and CR LF; the icon is copied byte for byte.
  const std::string rc = ReadFile((mirror / "NewTool/NewTool.rc").string());
  ASSERT_GE(rc.size(), 2u);
  EXPECT_EQ(rc.substr(0, 2), "\xFF\xFE");
  EXPECT_NE(AsciiOf(rc).find("\"res\\\\NewTool.ico\"\r\n"), std::string::npos);
  EXPECT_NE(AsciiOf(rc).find("IDD_NEWTOOL_DIALOG"), std::string::npos);
  EXPECT_EQ(ReadFile((mirror / "NewTool/res/NewTool.ico").string()),
            ReadFile((source / "MyTool/res/MyTool.ico").string()));
  EXPECT_NE(ReadFile((mirror / "Makefile").string()).find("# Builds newtool with mingw."),
            std::string::npos);
}

}  // namespace
}  // namespace zandrel
