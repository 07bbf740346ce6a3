// A small Visual Studio project (a UTF-16LE .rc and resource.h, a .vcxproj with its .filters, a
// Makefile, a Git folder) renamed whole: no old name is left in any name or content, and every
// source file has its counterpart.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "cli/run_cli.h"
#include "platform/default_platform.h"
#include "platform/forwarding_file_system.h"
#include "platform/text_encoding.h"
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

// The file system of this machine, as a system of code page 932 (Shift-JIS) sees it.
class ShiftJisFileSystem final : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  PathRules Rules() const override {
    PathRules rules = ForwardingFileSystem::Rules();
    rules.code_page = CodePage::kShiftJis;
    return rules;
  }
};

// The same project renamed to a Japanese name on a Shift-JIS system: the UTF-8 project files
// (.sln, .vcxproj, .filters, each with a byte-order mark) get the name in UTF-8 and stay UTF-8,
// the UTF-16 resources get it in UTF-16, the other sources and the names in Shift-JIS.
TEST(ProjectRename, AJapaneseNameOnAShiftJisSystem) {
  TempDir dir;
  const stdfs::path fixture = stdfs::path(ZANDREL_SOURCE_DIR) / "tests/fixtures/MyTool";
  stdfs::copy(fixture, stdfs::path(dir / "MyTool"), stdfs::copy_options::recursive);
  const std::string to = "\x96\xE9\x8C\x5E\x83\x41\x83\x76\x83\x8A";  // 夜型アプリ
  const std::string to_utf8 = "夜型アプリ";
  WriteFile(dir / "defaults.ini", "");  // no table: the built-in one
  const std::vector<std::string> args = {
      "zandrel-cli",        "--from",      "MyTool",     "--to", to,
      "--answer",           "all",         "--unlisted", "text", "--settings",
      dir / "defaults.ini", dir / "MyTool"};
  const std::unique_ptr<FileSystem> real = DefaultFileSystem();
  ShiftJisFileSystem fs(*real);
  const testing::CliRun run = testing::RunCliInProcess(fs, args);
  ASSERT_EQ(run.status, 0) << run.err;

  const std::string mirror = dir / to;
  const struct {
    std::string path;  // in the mirror
    std::string holds;
  } utf8_files[] = {
      {"/" + to + ".sln", "\"" + to_utf8 + "\""},
      {"/" + to + "/" + to + ".vcxproj", "<RootNamespace>" + to_utf8 + "</RootNamespace>"},
      {"/" + to + "/" + to + ".vcxproj", "<PreprocessorDefinitions>" + to_utf8 + "_EXPORTS;"},
      {"/" + to + "/" + to + ".vcxproj.filters", to_utf8 + ".cpp"},
  };
  for (const auto& f : utf8_files) {
    SCOPED_TRACE(f.path);
    const std::string text = ReadFile(mirror + f.path);
    ASSERT_TRUE(text.starts_with("\xEF\xBB\xBF"));
    EXPECT_TRUE(DecodeUtf8(text)) << "no longer UTF-8";
    EXPECT_NE(text.find(f.holds), std::string::npos) << text;
    EXPECT_EQ(text.find(to), std::string::npos) << "Shift-JIS bytes in UTF-8 text";
    EXPECT_FALSE(HoldsOldName(text));
  }
  const std::string rc_bytes = ReadFile(mirror + "/" + to + "/" + to + ".rc");
  ASSERT_TRUE(rc_bytes.starts_with("\xFF\xFE"));
  std::u16string rc_units;
  for (std::size_t i = 2; i + 1 < rc_bytes.size(); i += 2) {
    rc_units += static_cast<char16_t>(static_cast<unsigned char>(rc_bytes[i]) |
                                      static_cast<unsigned char>(rc_bytes[i + 1]) << 8);
  }
  EXPECT_NE(rc_units.find(u"\"res\\\\夜型アプリ.ico\""), std::u16string::npos);
  EXPECT_NE(rc_units.find(u"IDS_夜型アプリ_TITLE        \"夜型アプリ – ツール\""),
            std::u16string::npos);
  const std::string cpp = ReadFile(mirror + "/" + to + "/" + to + ".cpp");
  EXPECT_NE(cpp.find("#include \"" + to + ".h\""), std::string::npos) << cpp;
  EXPECT_NE(cpp.find("IDS_" + to + "_TITLE"), std::string::npos) << cpp;
  EXPECT_TRUE(DecodeShiftJis(cpp)) << "no longer Shift-JIS";
  EXPECT_EQ(ReadFile(mirror + "/" + to + "/res/" + to + ".ico"),
            ReadFile(dir / "MyTool/MyTool/res/MyTool.ico"));
}

}  // namespace
}  // namespace zandrel
