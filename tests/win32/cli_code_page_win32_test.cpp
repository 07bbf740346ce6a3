// zandrel-cli.exe end to end on a double-byte system code page: a TO whose second bytes are ASCII
// letters keeps its characters in every case form, a FROM is never found inside a character, and
// UTF-8 and UTF-16 project files get FROM and TO in their own encoding.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/win32/wide_text.h"
#include "tests/win32/support/win_files.h"

namespace zandrel {
namespace {

using testing::CliProgram;
using testing::GetFile;
using testing::MakeFolder;
using testing::PutFile;
using testing::RunWinProgram;
using testing::WinTempDir;

// Per double-byte code page, a lead byte whose pairs with 'A', 'v' and 'E' are characters there.
struct DoubleByte {
  unsigned code_page;
  char lead;
};
constexpr DoubleByte kDoubleBytes[] = {{932, '\x83'}, {936, '\x81'}, {949, '\x81'}, {950, '\xA4'}};

std::wstring WideOfBytes(std::string_view bytes) {
  return WideOf(bytes, SystemCodePage()).value_or(L"<not text>");
}

std::string Utf8Of(const std::wstring& wide) { return BytesOf(wide, 65001).value_or("<no UTF-8>"); }

std::string Utf16Le(const std::wstring& wide, bool mark) {
  std::string bytes = mark ? "\xFF\xFE" : "";
  for (wchar_t unit : wide) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

class CliCodePageWin32 : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const DoubleByte& d : kDoubleBytes) {
      if (d.code_page == SystemCodePage()) lead_ = d.lead;
    }
    if (lead_ == 0) GTEST_SKIP() << "needs a double-byte code page, not " << SystemCodePage();
  }

  // The character of the lead byte and `second`.
  std::string Pair(char second) const { return std::string{lead_, second}; }

  char lead_ = 0;
};

TEST_F(CliCodePageWin32, CaseFormsAndProjectFilesKeepTheirCharacters) {
  // TO "<lead>A<lead>v": lower-casing the 'A' or upper-casing the 'v' would make other characters.
  const std::string to = Pair('A') + Pair('v');
  const std::wstring wide_to = WideOfBytes(to);
  ASSERT_EQ(wide_to.size(), 2u);
  WinTempDir dir;
  const std::wstring src = dir / L"MyApp";
  ASSERT_TRUE(MakeFolder(src));
  ASSERT_TRUE(PutFile(src + L"\\myapp.cpp", "myapp MYAPP MyApp\r\n"));
  ASSERT_TRUE(PutFile(src + L"\\MYAPP.h", "#define MYAPP_H\r\n"));
  ASSERT_TRUE(PutFile(src + L"\\MyApp.vcxproj",
                      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                      "<RootNamespace>MyApp</RootNamespace>\r\n"));
  ASSERT_TRUE(PutFile(src + L"\\MyApp.filters",
                      "<?xml version='1.0' encoding='UTF-8'?>\r\n<Filter>myapp</Filter>\r\n"));
  ASSERT_TRUE(PutFile(src + L"\\MyApp.rc", Utf16Le(L"IDS_MYAPP \"MyApp\"\r\n", true)));

  const std::wstring wide_to_arg = wide_to;
  const auto r = RunWinProgram(
      CliProgram(), {L"--from", L"MyApp", L"--to", wide_to_arg, L"--answer", L"all", src});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::wstring out = dir / wide_to;
  EXPECT_EQ(GetFile(out + L"\\" + wide_to + L".cpp"), to + " " + to + " " + to + "\r\n");
  EXPECT_EQ(GetFile(out + L"\\" + wide_to + L".h"), "#define " + to + "_H\r\n");
  EXPECT_EQ(GetFile(out + L"\\" + wide_to + L".vcxproj"),
            "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<RootNamespace>" +
                Utf8Of(wide_to) + "</RootNamespace>\r\n");
  EXPECT_EQ(
      GetFile(out + L"\\" + wide_to + L".filters"),
      "<?xml version='1.0' encoding='UTF-8'?>\r\n<Filter>" + Utf8Of(wide_to) + "</Filter>\r\n");
  EXPECT_EQ(GetFile(out + L"\\" + wide_to + L".rc"),
            Utf16Le(L"IDS_" + wide_to + L" \"" + wide_to + L"\"\r\n", true));
}

TEST_F(CliCodePageWin32, NoMatchStartsInsideACharacter) {
  // "<lead>E" + "dit" holds the bytes of "Edit" from its second byte on.
  const std::string trap = Pair('E');
  const std::wstring wide_trap = WideOfBytes(trap);
  ASSERT_EQ(wide_trap.size(), 1u);
  WinTempDir dir;
  const std::wstring name = wide_trap + L"dit.txt";
  ASSERT_TRUE(PutFile(dir / name, trap + "dit " + trap + "Edit " + trap + "edit\r\n"));
  const auto r = RunWinProgram(CliProgram(), {L"--from", L"Edit", L"--to", L"Save", dir / name});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(GetFile(dir / (L"$" + name)), trap + "dit " + trap + "Save " + trap + "save\r\n");
}

}  // namespace
}  // namespace zandrel
