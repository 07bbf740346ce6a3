// zandrel-cli.exe end to end on a double-byte system code page: a TO whose second bytes are ASCII
// letters keeps its characters in every case form, a FROM is never found inside a character, and
// UTF-8 and UTF-16 project files get FROM and TO in their own encoding.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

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
    // A run under another locale names the code page it must get, so that it cannot skip unseen.
    if (const char* expected = std::getenv("ZANDREL_EXPECT_CODE_PAGE")) {
      ASSERT_EQ(std::to_string(SystemCodePage()), expected);
    }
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
  const struct {
    const wchar_t* name;
    std::string input, expected;
  } files[] = {
      {L"app.cpp", "myapp MYAPP MyApp\r\n", to + " " + to + " " + to + "\r\n"},
      {L"app.vcxproj",
       "\xEF\xBB\xBF<?xml version=\"1.0\" "
       "encoding=\"utf-8\"?>\r\n<RootNamespace>MyApp</RootNamespace>"
       "\r\n",
       "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<RootNamespace>" +
           Utf8Of(wide_to) + "</RootNamespace>\r\n"},
      {L"app.vcxproj.filters",
       "<?xml version='1.0' encoding='UTF-8'?>\r\n<Filter>myapp</Filter>\r\n",
       "<?xml version='1.0' encoding='UTF-8'?>\r\n<Filter>" + Utf8Of(wide_to) + "</Filter>\r\n"},
      {L"app.rc", Utf16Le(L"IDS_MYAPP \"MyApp\"\r\n", true),
       Utf16Le(L"IDS_" + wide_to + L" \"" + wide_to + L"\"\r\n", true)},
  };
  std::vector<std::wstring> arguments = {L"--from",   L"MyApp", L"--to",       wide_to,
                                         L"--answer", L"all",   L"--unlisted", L"text"};
  for (const auto& f : files) {
    ASSERT_TRUE(PutFile(dir / f.name, f.input));
    arguments.push_back(dir / f.name);
  }
  const auto r = RunWinProgram(CliProgram(), arguments);
  ASSERT_EQ(r.status, 0) << r.err;
  for (const auto& f : files) {
    SCOPED_TRACE(Utf8Of(f.name));
    EXPECT_EQ(GetFile(dir / (std::wstring(L"$") + f.name)), f.expected);
  }
}

// Names in the code page: a mirrored folder and its files named with the TO above.
TEST_F(CliCodePageWin32, NamesKeepTheirCharacters) {
  const std::string to = Pair('A') + Pair('v');
  const std::wstring wide_to = WideOfBytes(to);
  WinTempDir dir;
  // Wine writes names in the charset of the Unix locale, which may not be installed.
  if (!PutFile(dir / (wide_to + L".probe"), "")) {
    GTEST_SKIP() << "names outside ASCII cannot be written here";
  }
  const std::wstring src = dir / L"MyApp";
  ASSERT_TRUE(MakeFolder(src));
  ASSERT_TRUE(PutFile(src + L"\\myapp.cpp", "myapp\r\n"));
  ASSERT_TRUE(PutFile(src + L"\\MYAPP.h", "#define MYAPP_H\r\n"));
  const auto r = RunWinProgram(CliProgram(), {L"--from", L"MyApp", L"--to", wide_to, src});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::wstring mirror = dir / wide_to;
  EXPECT_EQ(GetFile(mirror + L"\\" + wide_to + L".cpp"), to + "\r\n");
  EXPECT_EQ(GetFile(mirror + L"\\" + wide_to + L".h"), "#define " + to + "_H\r\n");
}

TEST_F(CliCodePageWin32, NoMatchStartsInsideACharacter) {
  // "<lead>E" + "dit" holds the bytes of "Edit" from its second byte on.
  const std::string trap = Pair('E');
  ASSERT_EQ(WideOfBytes(trap).size(), 1u);
  WinTempDir dir;
  ASSERT_TRUE(PutFile(dir / L"trap.txt", trap + "dit " + trap + "Edit " + trap + "edit\r\n"));
  const auto r =
      RunWinProgram(CliProgram(), {L"--from", L"Edit", L"--to", L"Save", dir / L"trap.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(GetFile(dir / L"$trap.txt"), trap + "dit " + trap + "Save " + trap + "save\r\n");
}

}  // namespace
}  // namespace zandrel
