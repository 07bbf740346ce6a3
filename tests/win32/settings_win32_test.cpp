// Where the settings file lives on Windows, and how the store reads and replaces it.
#include <gtest/gtest.h>
#include <windows.h>

#include <set>

#include "platform/default_platform.h"
#include "platform/ini_settings_store.h"
#include "platform/win32/settings_location.h"
#include "platform/win32/wide_text.h"
#include "tests/win32/support/win_files.h"

namespace zandrel {
namespace {

using testing::GetFile;
using testing::MakeFolder;
using testing::Names;
using testing::PutFile;
using testing::WinTempDir;

std::set<std::wstring> existing;
bool InExisting(const std::wstring& path) { return existing.count(path) > 0; }

TEST(SettingsLocation, AppDataFirstThenTheWindowsFolderForReading) {
  const std::wstring kNew = L"C:\\Users\\u\\AppData\\Roaming\\Zandrel\\Zandrel.ini";
  const std::wstring kOld = L"C:\\windows\\Zandrel.ini";
  const struct {
    const char* what;
    std::optional<std::wstring> app_data;
    std::set<std::wstring> files;
    std::optional<std::wstring> read, write;
  } cases[] = {
      {"both files", L"C:\\Users\\u\\AppData\\Roaming", {kNew, kOld}, kNew, kNew},
      {"only the old file", L"C:\\Users\\u\\AppData\\Roaming\\", {kOld}, kOld, kNew},
      {"neither", L"C:\\Users\\u\\AppData\\Roaming", {}, kNew, kNew},
      {"no APPDATA", std::nullopt, {kOld}, std::nullopt, std::nullopt},
      {"empty APPDATA", L"", {kOld}, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    existing = c.files;
    const auto location = SettingsLocationFor(c.app_data, L"C:\\windows", InExisting);
    ASSERT_EQ(location.has_value(), c.read.has_value());
    if (!location) continue;
    EXPECT_EQ(location->read, *c.read);
    EXPECT_EQ(location->write, *c.write);
  }
}

// A file read from the Windows folder is written to its new home, which is made; the old file
// stays as it was and no temporary file is left beside the new one.
TEST(SettingsStoreOnWindows, ReadsTheOldFileAndWritesTheNewOne) {
  WinTempDir dir;
  ASSERT_TRUE(MakeFolder(dir / L"windows"));
  const std::string old_text = "[Rename]\r\nfrom=MyApp\r\nto=NewTool\r\n[Files]\r\ncpp=3\r\n";
  ASSERT_TRUE(PutFile(dir / L"windows\\Zandrel.ini", old_text));
  const std::wstring fresh = dir / L"Roaming\\Zandrel\\Zandrel.ini";
  IniSettingsStore store(DefaultFileSystem(), dir.bytes() + "\\windows\\Zandrel.ini",
                         dir.bytes() + "\\Roaming\\Zandrel\\Zandrel.ini");
  EXPECT_TRUE(store.read_status().ok());
  EXPECT_EQ(store.GetString("Rename", "from", ""), "MyApp");
  ASSERT_TRUE(store.WriteString("Rename", "to", "Other"));
  ASSERT_TRUE(store.Flush());
  EXPECT_EQ(GetFile(fresh), "[Rename]\r\nfrom=MyApp\r\nto=Other\r\n[Files]\r\ncpp=3\r\n");
  EXPECT_EQ(GetFile(dir / L"windows\\Zandrel.ini"), old_text);
  EXPECT_EQ(Names(dir / L"Roaming\\Zandrel"), std::vector<std::wstring>{L"Zandrel.ini"});
  // Later writes replace the new file, read as it is now, so a key added by hand survives.
  ASSERT_TRUE(PutFile(fresh, "[Rename]\r\nfrom=MyApp\r\nto=Other\r\nhand=1\r\n"));
  ASSERT_TRUE(store.WriteString("Rename", "from", "X"));
  ASSERT_TRUE(store.Flush());
  EXPECT_EQ(GetFile(fresh), "[Rename]\r\nfrom=X\r\nto=Other\r\nhand=1\r\n");
}

TEST(SettingsStoreOnWindows, UnreadableAndUnwritableFiles) {
  WinTempDir dir;
  ASSERT_TRUE(MakeFolder(dir / L"folder.ini"));
  IniSettingsStore store(DefaultFileSystem(), dir.bytes() + "\\folder.ini");
  EXPECT_FALSE(store.read_status().ok());
  EXPECT_EQ(store.read_status().code(), FsCode::kNotRegularFile);
  EXPECT_EQ(store.GetString("Rename", "from", "fallback"), "fallback");
  ASSERT_TRUE(store.WriteString("Rename", "from", "x"));
  EXPECT_FALSE(store.Flush());
  EXPECT_EQ(Names(dir.wide()), std::vector<std::wstring>{L"folder.ini"});
  EXPECT_FALSE(store.flush_status().ok());
  IniSettingsStore missing(DefaultFileSystem(), dir.bytes() + "\\none.ini");
  EXPECT_EQ(missing.read_status().code(), FsCode::kNotFound);
}

// The user's settings file is under %APPDATA%; reading falls back to the Windows folder.
TEST(DefaultSettings, PathUnderAppData) {
  WinTempDir dir;
  wchar_t saved[32768];
  const DWORD had = ::GetEnvironmentVariableW(L"APPDATA", saved, 32768);
  ASSERT_TRUE(::SetEnvironmentVariableW(L"APPDATA", dir.wide().c_str()));
  const std::optional<std::string> path = DefaultSettingsPath();
  ::SetEnvironmentVariableW(L"APPDATA", had ? saved : nullptr);
  ASSERT_TRUE(path);
  EXPECT_EQ(*path, dir.bytes() + "\\Zandrel\\Zandrel.ini");
}

}  // namespace
}  // namespace zandrel
