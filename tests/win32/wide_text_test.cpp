// The conversions at the seam between the byte strings of the core and the wide calls.
#include "platform/win32/wide_text.h"

#include <gtest/gtest.h>

#include "platform/win32/long_path.h"

namespace zandrel {
namespace {

TEST(WideText, CodePage932SpellsExactlyOrRefuses) {
  const struct {
    const char* what;
    std::string bytes;
    std::optional<std::wstring> wide;
  } cases[] = {
      {"trail byte '\\'", "\x95\x5C\x83\x5C", L"\x8868\x30BD"},  // 表ソ
      {"trail byte 'A'", "\x83\x41", L"\x30A2"},                 // ア
      {"half-width katakana", "\xCA\xDE", L"\xFF8A\xFF9E"},      // ﾊﾞ
      {"ASCII", "MyApp.cpp", L"MyApp.cpp"},
      {"a lead byte without its trail", "a\x81", std::nullopt},
      // Two spellings of one character: only the one the way back gives names the file.
      {"the NEC spelling of U+7E8A", "\xED\x40", std::nullopt},
      {"the IBM spelling of U+7E8A", "\xFA\x5C", L"\x7E8A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WideOf(c.bytes, 932), c.wide);
    if (c.wide) {
      EXPECT_EQ(BytesOf(*c.wide, 932), c.bytes);
    }
  }
  // A character the code page lacks is refused, never written as "?" or a look-alike.
  EXPECT_EQ(BytesOf(L"\xD45C", 932), std::nullopt);     // 표
  EXPECT_EQ(BytesOf(L"caf\x00E9", 932), std::nullopt);  // é has no spelling in 932
  EXPECT_EQ(BytesOf(L"\x221E", 1252), std::nullopt);    // ∞ (best fit would give "8")
  EXPECT_EQ(BytesOf(L"caf\x00E9", 1252), std::string("caf\xE9"));
  EXPECT_EQ(ShownBytesOf(L"a\xD45C\xD83D\xDE00", 932), "a<U+D45C><U+1F600>");
  EXPECT_EQ(FromUtf8("変換", 932), "\x95\xCF\x8A\xB7");
  EXPECT_EQ(FromUtf8("変換", 1252), "<U+5909><U+63DB>");
  EXPECT_EQ(CodePageOf(932), CodePage::kShiftJis);
  EXPECT_EQ(CodePageOf(1252), CodePage::SingleByte(1252));
  EXPECT_EQ(CodePageOf(65001), CodePage::kUtf8);
  // The other double-byte code pages with the lead bytes the system gives.
  EXPECT_TRUE(CodePageOf(936).IsLead(0x81));
  EXPECT_TRUE(CodePageOf(949).IsLead(0xB0));
  EXPECT_TRUE(CodePageOf(950).IsLead(0xA4));
  EXPECT_FALSE(CodePageOf(950).IsLead(0x80));
}

TEST(LongPath, ExtendedForms) {
  const struct {
    const wchar_t* path;
    const wchar_t* extended;
  } cases[] = {
      {L"C:\\src\\MyApp", L"\\\\?\\C:\\src\\MyApp"},
      {L"C:/src/MyApp", L"\\\\?\\C:\\src\\MyApp"},
      {L"C:\\src\\x\\..\\MyApp", L"\\\\?\\C:\\src\\MyApp"},
      {L"\\\\server\\share\\MyApp", L"\\\\?\\UNC\\server\\share\\MyApp"},
      {L"\\\\?\\C:\\src", L"\\\\?\\C:\\src"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.path)));
    EXPECT_EQ(ExtendedPath(c.path), c.extended);
  }
}

}  // namespace
}  // namespace zandrel
