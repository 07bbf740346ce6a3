// zandrel-cli on a resource script and header written in UTF-16LE, as Visual Studio writes them:
// the names in them change with the names of the files they name.
#include <gtest/gtest.h>

#include "tests/support/program_text.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tests/utf16_support/utf16_text.h"

namespace zandrel {
namespace {

using testing::CliPath;
using testing::ListTree;
using testing::ProgramText;
using testing::ReadFile;
using testing::RunProgram;
using testing::TempDir;
using testing::Utf16Bytes;
using testing::WriteFile;

constexpr ByteOrder kLe = ByteOrder::kLittle;

// "MyApp" stands here twice, in the icon's path and in the title, which gives the count of 2 in
// the log expected below. IDS_APP_TITLE does not contain the name and stays.
const std::u16string kRc =
    u"#include \"resource.h\"\r\nIDR_MAINFRAME ICON \"res\\\\MyApp.ico\"\r\n"
    u"IDS_APP_TITLE \"MyApp アプリ\"\r\n";
const std::u16string kNewRc =
    u"#include \"resource.h\"\r\nIDR_MAINFRAME ICON \"res\\\\NewTool.ico\"\r\n"
    u"IDS_APP_TITLE \"NewTool アプリ\"\r\n";

// Converts a whole folder: file names and contents change, and the result appears beside the
// original under the new name.
TEST(Utf16Cli, MirrorsAProjectWithUtf16Resources) {
  TempDir dir;
  WriteFile(dir / "MyApp/MyApp.rc", Utf16Bytes(kRc, kLe));
  // This header is big-endian, unlike the script, and must come out big-endian too. Its upper-case
  // MYAPP becomes NEWTOOL.
  WriteFile(dir / "MyApp/resource.h", Utf16Bytes(u"#define IDS_MYAPP 101\r\n", ByteOrder::kBig));
  // The length is given because the bytes contain zeros, at which a plain literal would end.
  WriteFile(dir / "MyApp/res/MyApp.ico", std::string("\0\0\1\0", 4));
  const auto result = RunProgram(
      {CliPath(), "--from", "MyApp", "--to", "NewTool", "--answer", "convert", dir / "MyApp"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ListTree(dir / "NewTool"), "NewTool.rc\nres/\nres/NewTool.ico\nresource.h\n");
  EXPECT_EQ(ReadFile(dir / "NewTool/NewTool.rc"), Utf16Bytes(kNewRc, kLe));
  EXPECT_EQ(ReadFile(dir / "NewTool/resource.h"),
            Utf16Bytes(u"#define IDS_NEWTOOL 101\r\n", ByteOrder::kBig));
}

// Drops two files at once: one is converted, the other is reported and copied as it is, and the
// run still ends with status 0.
TEST(Utf16Cli, ConvertsADroppedFileAndCopiesUnsoundTextUnchanged) {
  TempDir dir;
  WriteFile(dir / "MyApp.rc", Utf16Bytes(kRc, kLe));
  const std::string sound = Utf16Bytes(u"MyApp\r\nMyApp\r\n", kLe);
  // Index 15 is the high byte of the first '\n', counting the two-byte mark in front. From there
  // each unit joins halves of two characters, so the second '\r' reads as 0x0D00 at byte 24, the
  // place the message names.
  const std::string unsound = sound.substr(0, 15) + sound.substr(16);  // a byte lost
  WriteFile(dir / "bad.rc", unsound);
  const auto result = RunProgram({CliPath(), "--from", "MyApp", "--to", "NewTool", "--answer",
                                  "convert", dir / "MyApp.rc", dir / "bad.rc"});
  EXPECT_EQ(result.out,
            ProgramText("#変換結果#\nMyApp.rc->$MyApp.rc 2個変換しました\nbad.rc->$bad.rc "
                        "未変換\n変換終了しました\n"));
  // '/' binds tighter than '+', so the path is joined before the message is put together.
  EXPECT_EQ(result.err, "zandrel-cli: cannot convert " + dir / "bad.rc" +
                            ": UTF-16 text out of step at byte 24 (a byte missing or extra, or "
                            "the other byte order); copied unchanged\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(ReadFile(dir / "$MyApp.rc"), Utf16Bytes(kNewRc, kLe));
  EXPECT_EQ(ReadFile(dir / "$bad.rc"), unsound);
}

}  // namespace
}  // namespace zandrel
