/*
 * Checks how bytes are turned into UTF-16 units and back, and how the kind of a text is told from
 * its first bytes. Most tests walk a table of cases, with a trace naming the one that failed.
 * Decoding is all or nothing: a single bad sequence gives no text at all, shown as nullopt.
 */
#include <gtest/gtest.h>

#include "engine/text_kind.h"
#include "platform/text_encoding.h"

namespace zandrel {
namespace {

// The refused UTF-8 cases each break one rule: F4 90 80 80 would be U+110000, E0 80 AF spells '/'
// in three bytes where one is enough, and ED B0 80 would be the surrogate U+DC00. In the Shift-JIS
// cases, 83 41 is one character although its second byte is also ASCII 'A'.
TEST(TextEncoding, DecodesTheCodePagesAndRefusesWhatIsNoText) {
  const struct {
    const char* label;
    std::string bytes;
    CodePage code_page;
    std::optional<std::u16string> units;
  } cases[] = {
      {"ASCII", "MyApp", CodePage::kUtf8, u"MyApp"},
      {"UTF-8 of two, three and four bytes", "\xC3\xA9\xE3\x82\xA2\xF0\x9F\x98\x80",
       CodePage::kUtf8, u"éア😀"},
      {"the highest character", "\xF4\x8F\xBF\xBF", CodePage::kUtf8, u"\U0010FFFF"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", CodePage::kUtf8, std::nullopt},
      {"an overlong slash", "\xE0\x80\xAF", CodePage::kUtf8, std::nullopt},
      {"an encoded surrogate", "\xED\xB0\x80", CodePage::kUtf8, std::nullopt},
      {"a cut sequence", "a\xE3\x82", CodePage::kUtf8, std::nullopt},
      {"a stray trail byte", "\x80", CodePage::kUtf8, std::nullopt},
      {"Shift-JIS kana, a half-width kana and ASCII", "\x83\x41\xB1Z", CodePage::kShiftJis,
       u"アｱZ"},
      {"Shift-JIS backslash and tilde stay ASCII", "\\~", CodePage::kShiftJis, u"\\~"},
      {"a Windows extension of code page 932", "\x87\x40", CodePage::kShiftJis, u"①"},
      {"a lead byte without its trail", "\x83", CodePage::kShiftJis, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(DecodeText(c.bytes, c.code_page), c.units);
  }
  EXPECT_EQ(EncodeUtf8(u"aé😀"), "a\xC3\xA9\xF0\x9F\x98\x80");
  // A surrogate without its partner is no character, so encoding refuses it too.
  EXPECT_EQ(EncodeUtf8(std::u16string(1, char16_t{0xD800})), std::nullopt);
}

// At each boundary of the encoding, a character is written in the bytes that one sequence of
// its length reads back.
TEST(TextEncoding, Utf8SequencesAtTheBoundaries) {
  // The codes lie on both sides of each change of length, 0x7F and 0x80 for instance, and of the
  // surrogate gap from 0xD800 to 0xDFFF. From 0x10000 on, `units` holds a pair.
  const struct {
    char32_t code;
    std::size_t length;
    std::u16string units;
  } cases[] = {
      {0x7F, 1, u"\x7F"},     {0x80, 2, u"\u0080"},        {0x7FF, 2, u"\u07FF"},
      {0x800, 3, u"\u0800"},  {0xD7FF, 3, u"\uD7FF"},      {0xE000, 3, u"\uE000"},
      {0xFFFF, 3, u"\uFFFF"}, {0x10000, 4, u"\U00010000"}, {0x10FFFF, 4, u"\U0010FFFF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.code));
    // The leading "a" puts the sequence at offset 1, so the length is measured from the given
    // position, not from the start. For 0x800 the string is 4 bytes long and the sequence 3.
    std::string bytes = "a";
    AppendUtf8(c.code, bytes);
    ASSERT_EQ(bytes.size(), 1 + c.length);
    EXPECT_EQ(Utf8SequenceLength(bytes, 1), c.length);
    EXPECT_EQ(DecodeUtf8(bytes), u"a" + c.units);
    // Cut short, a sequence of several bytes reads as none.
    if (c.length > 1) {
      EXPECT_EQ(Utf8SequenceLength(bytes.substr(0, bytes.size() - 1), 1), 0u);
    }
  }
}

// The UTF-32 little-endian mark begins with the UTF-16 one, so FF FE alone is UTF-16 and FF FE 00
// 00 is UTF-32. Without a mark, an XML declaration naming UTF-8 counts, but only at the very
// start.
TEST(TextKind, TheByteOrderMarkDecides) {
  const struct {
    std::string first;
    TextKind kind;
  } cases[] = {
      {"", TextKind::kBytes},
      {"\xFF", TextKind::kBytes},
      {"\xFF\xFE", TextKind::kUtf16Little},
      {"\xFE\xFF", TextKind::kUtf16Big},
      {std::string("\xFF\xFE\0", 3), TextKind::kUtf16Little},
      {std::string("\xFF\xFE\0\0", 4), TextKind::kUtf32Little},
      {std::string("\0\0\xFE\xFF", 4), TextKind::kBytes},
      {"\xEF\xBB\xBF", TextKind::kUtf8},
      {"\xEF\xBB\xBF<Project>", TextKind::kUtf8},
      {"\xEF\xBB", TextKind::kBytes},
      {"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Project>", TextKind::kUtf8},
      {"<?xml version=\"1.0\" encoding=\"shift_jis\"?>\r\n", TextKind::kBytes},
      {"<Project>\n<?xml version=\"1.0\" encoding=\"utf-8\"?>", TextKind::kBytes},
  };
  for (const auto& c : cases) {
    // PrintToString makes the unprintable bytes and zeros readable in the trace.
    SCOPED_TRACE(::testing::PrintToString(c.first));
    EXPECT_EQ(TextKindOf(c.first), c.kind);
  }
}

// The accepted lines vary the quotes, the case and the spaces around '='. The refused ones show
// that the quotes must match, the value must be utf-8 in full, and the attribute must stand inside
// the declaration under exactly that name.
TEST(TextKind, AnXmlDeclarationNamesUtf8) {
  const struct {
    std::string line;
    bool utf8;
  } cases[] = {
      {"<?xml version=\"1.0\" encoding=\"utf-8\"?>", true},
      {"<?xml version='1.0' encoding='UTF-8'?>", true},
      {"<?xml version=\"1.0\" encoding = \"Utf-8\" standalone=\"yes\"?>", true},
      {"<?xml version=\"1.0\" encoding=\"utf-8'?>", false},
      {"<?xml version=\"1.0\" encoding=\"utf-16\"?>", false},
      {"<?xml version=\"1.0\" encoding=\"utf-8x\"?>", false},
      {"<?xml version=\"1.0\"?>", false},
      {"<?xml version=\"1.0\"?><a encoding=\"utf-8\"/>", false},
      {"<?xml version=\"1.0\" myencoding=\"utf-8\"?>", false},
      {"<?xmlx encoding=\"utf-8\"?>", false},
      {" <?xml version=\"1.0\" encoding=\"utf-8\"?>", false},
      {"<?xml", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(DeclaresXmlInUtf8(c.line), c.utf8);
  }
}

}  // namespace
}  // namespace zandrel
