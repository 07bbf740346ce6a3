// Random Japanese text in each encoding, on a system of either code page, with FROM in its three
// case forms next to every kind of character (those whose trail byte is an ASCII letter or a lead
// byte in Shift-JIS, those whose UTF-8 ends in a Shift-JIS lead byte, half-width katakana, ASCII):
// every occurrence is replaced and no other byte changes, whatever pieces the file is read in.
#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "engine/convert_file.h"
#include "platform/testing/memory_file_system.h"
#include "platform/testing/scripted_dialogs.h"
#include "platform/text_encoding.h"
#include "tests/utf16_support/utf16_text.h"

namespace zandrel {
namespace {

using testing::Utf16Bytes;

// The characters texts are made of, as UTF-16.
struct Alphabet {
  std::vector<std::u16string> any;     // every double-byte character of code page 932
  std::vector<std::u16string> tricky;  // a trail byte that is an ASCII letter or a lead byte, or
                                       // UTF-8 that ends in a lead byte
  // "oo" and "OO" after a trail byte "F" or "f" would read as FROM byte by byte.
  std::vector<std::u16string> narrow = {u"ｱ", u"ｿ", u"ﾟ",    u"a",  u"B", u"x",
                                        u"1", u" ", u"\r\n", u"oo", u"OO"};
};

Alphabet MakeAlphabet() {
  Alphabet alphabet;
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!CodePage::kShiftJis.IsLead(static_cast<unsigned char>(lead))) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
      const std::optional<std::u16string> units = DecodeShiftJis(bytes);
      if (!units || units->size() != 1 || EncodeShiftJis(*units) != bytes) continue;
      alphabet.any.push_back(*units);
      const std::string utf8 = EncodeUtf8(*units).value();
      const auto last = static_cast<unsigned char>(utf8.back());
      if ((trail < 0x80 && std::isalpha(static_cast<int>(trail))) ||
          CodePage::kShiftJis.IsLead(static_cast<unsigned char>(trail)) ||
          CodePage::kShiftJis.IsLead(last)) {
        alphabet.tricky.push_back(*units);
      }
    }
  }
  return alphabet;
}

enum class Spelling { kShiftJis, kUtf8, kUtf8Marked, kUtf16Little, kUtf16Big };

std::string Spelled(std::u16string_view text, Spelling spelling) {
  switch (spelling) {
    case Spelling::kShiftJis:
      return EncodeShiftJis(text).value();
    case Spelling::kUtf8:
      return EncodeUtf8(text).value();
    case Spelling::kUtf8Marked:
      return "\xEF\xBB\xBF" + EncodeUtf8(text).value();
    case Spelling::kUtf16Little:
      return Utf16Bytes(text, ByteOrder::kLittle);
    case Spelling::kUtf16Big:
      return Utf16Bytes(text, ByteOrder::kBig);
  }
  return {};
}

TEST(EncodingProperty, EveryOccurrenceIsReplacedAndNothingElseChanges) {
  const Alphabet alphabet = MakeAlphabet();
  ASSERT_GT(alphabet.tricky.size(), 100u);
  const std::u16string forms[][2] = {{u"Foo", u"Bar"}, {u"foo", u"bar"}, {u"FOO", u"BAR"}};
  std::mt19937 random(2027);
  const auto pick = [&random](const std::vector<std::u16string>& from) -> const std::u16string& {
    return from[random() % from.size()];
  };
  int checked = 0;
  for (int round = 0; round < 200; ++round) {
    // A Japanese character first, so that every encoding has a character past ASCII.
    std::u16string before = pick(alphabet.any), after = before;
    int occurrences = 0;
    for (int token = 0; token < 40; ++token) {
      const unsigned kind = random() % 8;
      const std::u16string& c = kind < 3   ? pick(alphabet.tricky)
                                : kind < 4 ? pick(alphabet.any)
                                : kind < 6 ? pick(alphabet.narrow)
                                           : std::u16string();
      if (!c.empty()) {
        before += c;
        after += c;
        continue;
      }
      const auto& form = forms[random() % 3];
      before += form[0];
      after += form[1];
      ++occurrences;
    }
    for (Spelling spelling : {Spelling::kShiftJis, Spelling::kUtf8, Spelling::kUtf8Marked,
                              Spelling::kUtf16Little, Spelling::kUtf16Big}) {
      const std::string in = Spelled(before, spelling);
      // Shift-JIS that happens to be valid UTF-8 is UTF-8, rightly: not this test's case.
      if (spelling == Spelling::kShiftJis && DecodeUtf8(in)) continue;
      for (const CodePage& system : {CodePage::kUtf8, CodePage::kShiftJis}) {
        SCOPED_TRACE("round " + std::to_string(round) + ", spelling " +
                     std::to_string(static_cast<int>(spelling)) + ", system " +
                     std::to_string(system.number()));
        PathRules rules;
        rules.code_page = system;
        MemoryFileOptions options;
        options.read_pieces = {1 + random() % 7, 1 + random() % 300};
        MemoryFileSystem fs(rules, options);
        fs.Put("/p/a.txt", in);
        ScriptedDialogs dialogs;
        const ConvertResult r =
            ConvertFileContents(EngineContext{fs, dialogs}, "/p/a.txt", "Bar", "Foo");
        ASSERT_TRUE(r.failure.ok()) << r.failure.ToString();
        EXPECT_TRUE(dialogs.questions.empty());
        EXPECT_EQ(r.result, occurrences);
        ASSERT_EQ(fs.Contents("/p/$a.txt"), Spelled(after, spelling));
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 1800);
}

}  // namespace
}  // namespace zandrel
