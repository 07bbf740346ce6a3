// Names that Windows reserves are refused where a file or folder would be created; names that
// only look like them are made as any other.
#include <gtest/gtest.h>
#include <windows.h>
#undef CopyFile

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/long_path.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_file_system.h"
#include "tests/win32/support/win_files.h"

namespace zandrel {
namespace {

using testing::MakeFolder;
using testing::Names;
using testing::PutFile;
using testing::WinTempDir;

constexpr std::string_view kReserved = "Windows reserves this name";
constexpr std::string_view kTrailing = "a name that ends in a dot or a space";

struct NameCase {
  const wchar_t* name;
  std::optional<std::string_view> reason;  // nullopt: an ordinary name
};

const NameCase kNames[] = {
    {L"CON", kReserved},
    {L"con", kReserved},
    {L"Prn.txt", kReserved},
    {L"AUX.tar.gz", kReserved},
    {L"nul", kReserved},
    {L"NuL.h", kReserved},
    {L"COM1", kReserved},
    {L"com9.log", kReserved},
    {L"LPT1.cpp", kReserved},
    {L"lpt9", kReserved},
    {L"CON .txt", kReserved},  // spaces before the extension do not hide the device
    {L"COM\u00B9", kReserved},
    {L"lpt\u00B3.txt", kReserved},
    {L"MyApp.", kTrailing},
    {L"MyApp ", kTrailing},
    {L"MyApp.cpp.", kTrailing},
    {L"NUL.", kTrailing},
    {L"CONSOLE.txt", std::nullopt},
    {L"COM10", std::nullopt},
    {L"COM0", std::nullopt},
    {L"LPT", std::nullopt},
    {L"NUL_x", std::nullopt},
    {L"xCON", std::nullopt},
    {L"AUXa.h", std::nullopt},
    {L".con", std::nullopt},
    {L"COM\u00B4", std::nullopt},
    {L"My App.cpp", std::nullopt},
    {L".zandrel", std::nullopt},
};

TEST(ReservedNames, ReasonOfEachName) {
  for (const NameCase& c : kNames) {
    SCOPED_TRACE(BytesOf(c.name, CP_UTF8).value_or("?"));
    EXPECT_EQ(ReservedNameReason(c.name), c.reason);
  }
}

// Every name the code page can spell, through the three calls that create: a refused one leaves
// nothing behind, an ordinary one is made.
TEST(ReservedNames, RefusedByEveryCallThatCreates) {
  WinTempDir dir;
  Win32FileSystem fs(SystemCodePage(), nullptr);
  ASSERT_TRUE(PutFile(dir / L"source.txt", "s"));
  for (const wchar_t* folder : {L"w", L"c", L"f"}) ASSERT_TRUE(MakeFolder(dir / folder));
  const std::string source = dir.bytes() + "\\source.txt";
  for (const NameCase& c : kNames) {
    const std::optional<std::string> name = BytesOf(c.name, SystemCodePage());
    if (!name) continue;  // COM with a superscript digit, in a code page without one
    SCOPED_TRACE(*name);
    const std::string written = dir.bytes() + "\\w\\" + *name;
    const std::string copied = dir.bytes() + "\\c\\" + *name;
    const std::string folder = dir.bytes() + "\\f\\" + *name;
    auto out = fs.OpenWrite(written, 0644);
    const Status copy = fs.CopyFile(source, copied);
    const Status made = fs.CreateFolder(folder);
    if (c.reason) {
      ASSERT_FALSE(out.ok());
      struct Refusal {
        const Status& status;
        FsAction action;
        const std::string& path;
      } refusals[] = {{out.status(), FsAction::kWrite, written},
                      {copy, FsAction::kWrite, copied},
                      {made, FsAction::kCreateFolder, folder}};
      for (const Refusal& r : refusals) {
        EXPECT_EQ(r.status.action(), r.action);
        EXPECT_EQ(r.status.code(), FsCode::kSystem);
        EXPECT_EQ(r.status.path(), r.path);
        EXPECT_EQ(r.status.reason(), *c.reason);
      }
    } else {
      ASSERT_TRUE(out.ok()) << out.status().ToString();
      EXPECT_TRUE((*out)->Write("w").ok());
      EXPECT_TRUE((*out)->Close().ok());
      EXPECT_TRUE(copy.ok()) << copy.ToString();
      EXPECT_TRUE(made.ok()) << made.ToString();
      EXPECT_TRUE(fs.IsFolder(folder));
      const auto info = fs.Query(copied);
      ASSERT_TRUE(info);
      EXPECT_EQ(info->kind, EntryKind::kFile);
      EXPECT_EQ(info->size, 1u);
    }
  }
  // Only the ordinary names were made, each once in each folder.
  std::vector<std::wstring> ordinary;
  for (const NameCase& c : kNames) {
    if (!c.reason && BytesOf(c.name, SystemCodePage())) ordinary.push_back(c.name);
  }
  std::sort(ordinary.begin(), ordinary.end());
  for (const wchar_t* folder : {L"w", L"c", L"f"}) {
    SCOPED_TRACE(BytesOf(folder, CP_UTF8).value_or("?"));
    EXPECT_EQ(Names(dir / folder), ordinary);
  }
}

}  // namespace
}  // namespace zandrel
