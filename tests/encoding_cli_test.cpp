// zandrel-cli over a tree mixing Shift-JIS, UTF-8 with and without a mark and UTF-16 files, FROM
// right after characters that end in a Shift-JIS lead byte or have an ASCII trail byte: the same
// bytes on every system (this program runs on Linux and under Wine with code page 932), and the
// report of what the files were read as.
#include <gtest/gtest.h>

#include <string>

#include "platform/text_encoding.h"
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
using testing::Units;
using testing::Utf16Bytes;
using testing::WriteFile;

std::string ShiftJis(std::string_view utf8) { return EncodeShiftJis(Units(utf8)).value(); }

// The text of each file before and after, FROM Foo and TO Bar.
const char kBefore[] = "，Foo テFoo アFoo ソFoo\r\n// foo FOO 表示\r\n";
const char kAfter[] = "，Bar テBar アBar ソBar\r\n// bar BAR 表示\r\n";

TEST(EncodingCli, EveryFileIsConvertedInItsOwnEncodingAndTheReportSaysWhich) {
  TempDir dir;
  const struct {
    const char* name;
    std::string (*spell)(std::string_view);
  } files[] = {
      {"a_sjis.cpp", &ShiftJis},
      {"b_sjis.rc", &ShiftJis},
      {"c_utf8.txt", [](std::string_view t) { return std::string(t); }},
      {"d_bom.h", [](std::string_view t) { return "\xEF\xBB\xBF" + std::string(t); }},
      {"e_utf16.rc", [](std::string_view t) { return Utf16Bytes(Units(t), ByteOrder::kLittle); }},
      {"f_ascii.h", nullptr},
  };
  for (const auto& f : files) {
    WriteFile(dir / (std::string("Foo/") + f.name), f.spell ? f.spell(kBefore) : "Foo foo\r\n");
  }
  const auto result =
      RunProgram({CliPath(), "--from", "Foo", "--to", "Bar", "--answer", "all", dir / "Foo"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ListTree(dir / "Bar"),
            "a_sjis.cpp\nb_sjis.rc\nc_utf8.txt\nd_bom.h\ne_utf16.rc\nf_ascii.h\n");
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(ReadFile(dir / (std::string("Bar/") + f.name)),
              f.spell ? f.spell(kAfter) : "Bar bar\r\n");
  }
  EXPECT_NE(result.err.find("zandrel-cli: 2 files as Shift-JIS, 2 as UTF-8, 1 as UTF-16\n"),
            std::string::npos)
      << result.err;
}

TEST(EncodingCli, OneEncodingNeedsNoReportAndCodePageBytesReadsByteByByte) {
  TempDir dir;
  WriteFile(dir / "Foo/a.cpp", ShiftJis("アpp App\r\n"));
  const auto plain =
      RunProgram({CliPath(), "--from", "App", "--to", "Xyz", "--answer", "all", dir / "Foo/a.cpp"});
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(ReadFile(dir / "Foo/$a.cpp"), ShiftJis("アpp Xyz\r\n"));
  EXPECT_EQ(plain.err.find(" as "), std::string::npos) << plain.err;
  // Byte by byte, the trail byte of ア is taken for the A of App.
  const auto bytes = RunProgram({CliPath(), "--from", "App", "--to", "Xyz", "--answer", "all",
                                 "--code-page", "bytes", dir / "Foo/a.cpp"});
  EXPECT_EQ(bytes.status, 0) << bytes.err;
  EXPECT_EQ(ReadFile(dir / "Foo/$a.cpp"), "\x83Xyz Xyz\r\n");
}

TEST(EncodingCli, ALargeFileDecidedLateIsOneChangeInADryRunAndInARealOne) {
  // Megabytes of ASCII, then Shift-JIS: however the file is read, the preview tells one write,
  // and the run writes the file as Shift-JIS.
  TempDir dir;
  const std::string filler = std::string(9 << 20, 'x') + "\r\n";
  WriteFile(dir / "Foo/a.cpp", "App\r\n" + filler + ShiftJis("アpp App\r\n"));
  const std::string source = dir / "Foo/a.cpp", output = dir / "Foo/$a.cpp";
  const auto preview = RunProgram(
      {CliPath(), "--from", "App", "--to", "Xyz", "--answer", "all", "--dry-run", source});
  EXPECT_EQ(preview.status, 0) << preview.err;
  EXPECT_EQ(preview.out.substr(0, preview.out.find("a.cpp->")),
            ProgramText("#変換結果#\n") + "would write " + output + "\n");
  const auto run =
      RunProgram({CliPath(), "--from", "App", "--to", "Xyz", "--answer", "all", source});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(ReadFile(output) == "Xyz\r\n" + filler + ShiftJis("アpp Xyz\r\n"));
}

}  // namespace
}  // namespace zandrel
