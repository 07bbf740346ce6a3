// Deciding a file's encoding from all of its bytes: the scan's answers for texts of each kind,
// the same whatever pieces the bytes come in, the decision under each rule, and the report's
// counts.
#include "engine/file_encoding.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace zandrel {
namespace {

// Byte strings are scanned and the answers checked at three levels: what a scan says the bytes can
// be, which encoding is decided from that scan, and how decided encodings are counted. The table
// of scan cases is shared by the first two tests, one feeding each text whole and one feeding it
// in random pieces. Later tests run a scan, pass it with a rule and the system's code page to the
// decision, and give the results to a tally. Here utf8 and shift_jis are expected only for text
// with a high byte, so plain ASCII has all three flags false.
struct ScanCase {
  const char* name;
  std::string bytes;
  bool high, utf8, shift_jis;
};

// Shift-JIS is judged by pairing bytes from the left. The four bytes F0 9F 98 80 make two pairs
// and pass, while in the UTF-8 Japanese row the last lead, 88, meets a line feed and fails.
// Half-width katakana alone pair nothing and do not count as Shift-JIS.
const ScanCase kScanCases[] = {
    {"empty", "", false, false, false},
    {"ASCII", "int main() { return 0; }\r\n", false, false, false},
    {"UTF-8 Japanese", "// \xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88\n", true, true, false},
    {"UTF-8, a sequence cut at the end", "ok \xE3\x83", true, false, true},
    {"UTF-8 overlong slash", "\xC0\xAF", true, false, false},
    {"UTF-8 surrogate", "\xED\xA0\x80", true, false, false},
    {"UTF-8 past U+10FFFF", "\xF4\x90\x80\x80", true, false, false},
    {"UTF-8 four bytes", "\xF0\x9F\x98\x80", true, true, true},
    {"Shift-JIS with an ASCII trail", "\x83\x41pp App", true, false, true},
    {"Shift-JIS half-width katakana only", "\xB1\xB2", true, false, false},
    {"Shift-JIS lead cut at the end", "\x95\x5C\x83", true, false, false},
    {"Shift-JIS lead before a control byte", "\x83\x0A", true, false, false},
    {"Latin-1", "caf\xE9 na\xEFve", true, false, false},
    // Both read it; UTF-8 is asked first.
    {"valid in both", "\xE3\x81\x82\xE3\x81\x82", true, true, true},
};

// No call marks the end of the text, so the answers treat the bytes fed so far as all of it: a
// sequence still open counts as cut.
TextScan ScanOf(std::string_view bytes) {
  TextScan scan;
  scan.Feed(bytes);
  return scan;
}

TEST(TextScan, TellsWhatTheBytesCanBe) {
  for (const ScanCase& c : kScanCases) {
    SCOPED_TRACE(c.name);
    const TextScan scan = ScanOf(c.bytes);
    EXPECT_EQ(scan.has_high(), c.high);
    EXPECT_EQ(scan.IsUtf8(), c.utf8);
    EXPECT_EQ(scan.IsShiftJis(), c.shift_jis);
  }
}

TEST(TextScan, PiecesGiveTheAnswersOfTheWhole) {
  // The fixed seed gives the same cuts on every run, so a failing round can be repeated.
  std::mt19937 random(24);
  for (const ScanCase& c : kScanCases) {
    // Long ASCII runs around the text reach the wide skip; the cuts fall everywhere.
    const std::string text = std::string(70, 'a') + c.bytes + std::string(41, 'b') + c.bytes;
    // The expected answers come from the whole text, not from the table, because the first copy is
    // now followed by letters: a cut lead 83 pairs with 'b' there and stays cut only at the end.
    const TextScan whole = ScanOf(text);
    for (int round = 0; round < 50; ++round) {
      SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
      TextScan pieces;
      for (std::size_t at = 0; at < text.size();) {
        // A piece has 1 to 9 bytes, never 0, so the loop always advances; the minimum stops the
        // last piece at the end of the text.
        const std::size_t n = std::min<std::size_t>(text.size() - at, 1 + random() % 9);
        pieces.Feed(std::string_view(text).substr(at, n));
        at += n;
      }
      EXPECT_EQ(pieces.has_high(), whole.has_high());
      EXPECT_EQ(pieces.IsUtf8(), whole.IsUtf8());
      EXPECT_EQ(pieces.IsShiftJis(), whole.IsShiftJis());
    }
  }
}

TEST(TextScan, SettlesOnlyWhenNoLaterByteCanChangeTheDecision) {
  TextScan scan;
  scan.Feed("\x83\x41");  // Shift-JIS so far, not UTF-8
  // 83 cannot begin a UTF-8 sequence, and this rule does not ask about Shift-JIS, so nothing is
  // left open.
  EXPECT_TRUE(scan.Settled(LegacyText::Rule::kSystem));
  // A later byte could still break the Shift-JIS reading, which this rule depends on.
  EXPECT_FALSE(scan.Settled(LegacyText::Rule::kShiftJisWhenValid));
  scan.Feed("\xFF");  // nothing any more
  EXPECT_TRUE(scan.Settled(LegacyText::Rule::kShiftJisWhenValid));
  // ASCII alone leaves UTF-8 open, since a high sequence may yet follow.
  EXPECT_FALSE(ScanOf("plain").Settled(LegacyText::Rule::kSystem));
}

TEST(DecideEncoding, FollowsTheRuleForTextThatIsNotUtf8) {
  const CodePage latin = CodePage::SingleByte(1252);
  struct Case {
    const char* name;
    std::string bytes;
    LegacyText legacy;
    CodePage system;
    FileEncoding::Kind kind;
    unsigned code_page;
    // True in these rows when the decided page is the system's own, and also under kBytes, where
    // page 65001 is expected on a 932 system.
    bool as_typed;
  };
  // An empty LegacyText tries Shift-JIS before the system's page: 83 41 gives 932 on a UTF-8
  // system, but "caf\xE9" ends on an unpaired lead and falls back to the system's page.
  const Case cases[] = {
      {"UTF-8 on a UTF-8 system",
       "\xE3\x83\x86",
       {},
       CodePage::kUtf8,
       FileEncoding::Kind::kUtf8,
       65001,
       true},
      {"UTF-8 on a Shift-JIS system",
       "\xE3\x83\x86",
       {},
       CodePage::kShiftJis,
       FileEncoding::Kind::kUtf8,
       65001,
       false},
      {"Shift-JIS on a UTF-8 system",
       "\x83\x41",
       {},
       CodePage::kUtf8,
       FileEncoding::Kind::kLegacy,
       932,
       false},
      {"Shift-JIS on a Shift-JIS system",
       "\x83\x41",
       {},
       CodePage::kShiftJis,
       FileEncoding::Kind::kLegacy,
       932,
       true},
      {"Latin-1 on a UTF-8 system",
       "caf\xE9",
       {},
       CodePage::kUtf8,
       FileEncoding::Kind::kLegacy,
       65001,
       true},
      {"Latin-1 on a Latin-1 system",
       "caf\xE9",
       {},
       latin,
       FileEncoding::Kind::kLegacy,
       1252,
       true},
      {"ASCII on a Shift-JIS system",
       "plain",
       {},
       CodePage::kShiftJis,
       FileEncoding::Kind::kLegacy,
       932,
       true},
      {"the system's rule on a UTF-8 system",
       "\x83\x41",
       {LegacyText::Rule::kSystem, {}},
       CodePage::kUtf8,
       FileEncoding::Kind::kLegacy,
       65001,
       true},
      {"a named page", "caf\xE9", LegacyText::Named(latin), CodePage::kUtf8,
       FileEncoding::Kind::kLegacy, 1252, false},
      {"a named page leaves UTF-8 alone", "\xE3\x83\x86", LegacyText::Named(latin), CodePage::kUtf8,
       FileEncoding::Kind::kUtf8, 65001, true},
      {"bytes on a Shift-JIS system",
       "\x83\x41",
       {LegacyText::Rule::kBytes, {}},
       CodePage::kShiftJis,
       FileEncoding::Kind::kLegacy,
       65001,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FileEncoding encoding = DecideEncoding(ScanOf(c.bytes), c.legacy, c.system);
    EXPECT_EQ(encoding.kind, c.kind);
    EXPECT_EQ(encoding.code_page.number(), c.code_page);
    EXPECT_EQ(encoding.as_typed, c.as_typed);
    // A page named by the rule keeps its lead bytes.
    EXPECT_EQ(encoding.code_page.IsLead(0x83), c.code_page == 932);
  }
}

TEST(EncodingTally, CountsWhatIsNotAsciiMostFirst) {
  const auto scanned = [](std::string_view bytes, const CodePage& system) {
    return DecideEncoding(ScanOf(bytes), {}, system);
  };
  EncodingTally tally;
  tally.Add(scanned("plain", CodePage::kUtf8));  // not counted
  tally.Add(scanned("\xE3\x83\x86", CodePage::kUtf8));
  for (int i = 0; i < 3; ++i) tally.Add(scanned("\x83\x41", CodePage::kUtf8));
  tally.Add(scanned("caf\xE9", CodePage::kUtf8));
  // Built by hand, as the tally needs only a kind here and no bytes are scanned.
  FileEncoding utf16;
  utf16.kind = FileEncoding::Kind::kUtf16Little;
  EncodingTally other;
  other.Add(utf16);
  other.Add(scanned("\xE3\x83\x86", CodePage::kUtf8));
  // Merging adds to counts already there: UTF-8 goes from 1 to 2, and UTF-16 enters with 1.
  tally.Add(other);
  FileEncoding named = scanned("caf\xE9", CodePage::kUtf8);
  // Only the page differs from the earlier "caf\xE9" entry, yet it must be counted under its own
  // name and not as "bytes".
  named.code_page = CodePage::SingleByte(1252);
  tally.Add(named);
  // Nine encodings were added and eight are counted, the ASCII one being left out. The three
  // entries with a count of 1 stand in the order they were first added.
  const std::vector<std::pair<std::string, int>> expected = {
      {"Shift-JIS", 3}, {"UTF-8", 2}, {"bytes", 1}, {"UTF-16", 1}, {"code page 1252", 1}};
  EXPECT_EQ(tally.Counts(), expected);
}

}  // namespace
}  // namespace zandrel
