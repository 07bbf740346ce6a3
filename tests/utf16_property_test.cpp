// The UTF-16 conversion is the byte conversion seen through UTF-8: for random well-formed UTF-16
// text, UTF-8(decode(output)) equals the byte conversion of UTF-8(decode(input)), with the same
// stop, step count, questions and notices, for the same scripted answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <random>

#include "engine/convert_stream.h"
#include "engine/convert_utf16_stream.h"
#include "platform/testing/memory_file_system.h"
#include "platform/testing/scripted_dialogs.h"
#include "tests/utf16_support/utf16_text.h"

namespace zandrel {
namespace {

using testing::Units;
using testing::UnitsOfBytes;
using testing::Utf16Bytes;
using testing::Utf8;

// A small alphabet, so that occurrences and near misses of a short `from` are frequent: letters
// in both cases, line ends, a Japanese character and one outside the BMP (a surrogate pair).
const std::u16string kTextAlphabet[] = {u"a",  u"A",    u"b", u"B",  u"a", u"A",
                                        u"\n", u"\r\n", u" ", u"あ", u"😀"};
const std::u16string kNameAlphabet[] = {u"a", u"A", u"b", u"B", u"あ", u"😀"};
constexpr int kAnswers[] = {1, 6, 7, 2, 6, 7, -1};

template <std::size_t N>
std::u16string RandomText(std::mt19937& random, const std::u16string (&alphabet)[N],
                          std::size_t min_length, std::size_t max_length) {
  std::u16string text;
  const std::size_t length =
      std::uniform_int_distribution<std::size_t>(min_length, max_length)(random);
  for (std::size_t i = 0; i < length; ++i) {
    text += alphabet[std::uniform_int_distribution<std::size_t>(0, N - 1)(random)];
  }
  return text;
}

struct Conversion {
  StreamResult result = StreamResult::kDone;
  std::string text;  // UTF-8
  int steps = 0;
  std::vector<std::string> questions, notices;
};

TEST(Utf16Property, ConvertingUnitsEqualsConvertingTheirUtf8) {
  std::mt19937 random(20261222);
  int compared_outputs = 0, asked = 0;
  for (int round = 0; round < 3000; ++round) {
    // One round in four has a long `from` (past the vector filter's needles), put into the
    // text in random cases.
    const bool long_from = round % 4 == 3;
    const std::u16string from_units = long_from ? RandomText(random, kNameAlphabet, 20, 40)
                                                : RandomText(random, kNameAlphabet, 1, 3);
    const std::string from = Utf8(from_units);
    const std::string to = Utf8(RandomText(random, kNameAlphabet, 1, 3));
    std::u16string text = RandomText(random, kTextAlphabet, 0, 60);
    if (long_from) {
      for (int piece = 0; piece < 4; ++piece) {
        std::u16string copy = from_units;
        for (char16_t& unit : copy) {
          if (random() % 8 == 0 && (unit == u'a' || unit == u'b' || unit == u'A' || unit == u'B')) {
            unit ^= 0x20;
          }
        }
        text += copy + RandomText(random, kTextAlphabet, 0, 8);
      }
    }
    std::deque<int> answers;
    for (int i = 0; i < 6; ++i) {
      answers.push_back(kAnswers[std::uniform_int_distribution<int>(0, 6)(random)]);
    }
    const ByteOrder order = round % 2 == 0 ? ByteOrder::kLittle : ByteOrder::kBig;
    const bool folder = round % 3 == 0;
    SCOPED_TRACE("round " + std::to_string(round) + ": from " + from + ", to " + to + ", text " +
                 Utf8(text));

    Conversion bytes;
    {
      ScriptedDialogs dialogs(answers);
      const std::string input = Utf8(text);
      MemoryFilePair files(input);
      const PassContext context(dialogs, folder ? Question::kFolderFile : Question::kSingleFile,
                                "/src/app.rc");
      bytes.result =
          ConvertStream(files.in(), files.out(), Pattern(to, from), context, bytes.steps).result;
      bytes.text = files.written();
      bytes.questions = dialogs.questions;
      bytes.notices = dialogs.notices;
    }
    Conversion units;
    {
      ScriptedDialogs dialogs(answers);
      const std::string input = Utf16Bytes(text, order);
      // Reads of 1 to 5 bytes, so that reads end inside units as well as between them.
      MemoryFilePair files(input, {.read_pieces = {1 + static_cast<std::size_t>(round % 5), 3, 2}});
      const PassContext context(dialogs, folder ? Question::kFolderFile : Question::kSingleFile,
                                "/src/app.rc");
      const StatusOr<Utf16Pattern> pattern = MakeUtf16Pattern(to, from, CodePage::kUtf8, order);
      ASSERT_TRUE(pattern.ok());
      units.result =
          ConvertUtf16Stream(files.in(), files.out(), *pattern, context, units.steps).result;
      const std::string written = files.written();
      ASSERT_GE(written.size(), 2u);
      EXPECT_EQ(written.substr(0, 2), input.substr(0, 2)) << "the byte-order mark stays";
      units.text = Utf8(UnitsOfBytes(std::string_view(written).substr(2), order));
      units.questions = dialogs.questions;
      units.notices = dialogs.notices;
    }
    EXPECT_EQ(units.result, bytes.result);
    // On a stop, both have written the lines before the stopping one.
    EXPECT_EQ(units.text, bytes.text);
    EXPECT_EQ(units.steps, bytes.steps);
    EXPECT_EQ(units.questions, bytes.questions);
    EXPECT_EQ(units.notices, bytes.notices);
    compared_outputs += units.text != Utf8(text);
    asked += !units.questions.empty();
  }
  // The alphabet makes replacements and questions frequent: the property is tested on them.
  EXPECT_GT(compared_outputs, 1000);
  EXPECT_GT(asked, 250);
}

TEST(Utf16Stream, MemoryFollowsTheBlockNotTheLineOrTheFile) {
  const std::size_t kMiB = 1 << 20;
  const struct {
    const char* label;
    std::size_t longest_line;  // in units
    std::size_t most_requested;
  } cases[] = {
      {"short lines", 0, kMiB},
      {"one line of 3 MiB", 3 * kMiB / 2, kMiB},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // 8 MiB of text, with the long line in its middle.
    std::u16string text;
    bool long_line_made = c.longest_line == 0;
    while (text.size() < 4 * kMiB) {
      text += u"MyApp and more, a short line\r\n";
      if (text.size() > 2 * kMiB && !long_line_made) {
        text += std::u16string(c.longest_line, u'x') + u"\n";
        long_line_made = true;
      }
    }
    const std::string input = Utf16Bytes(text, ByteOrder::kLittle);
    MemoryFilePair files(input);
    ScriptedDialogs dialogs;
    int steps = 0;
    const Utf16Pattern pattern =
        *MakeUtf16Pattern("NewTool", "MyApp", CodePage::kUtf8, ByteOrder::kLittle);
    ASSERT_EQ(
        ConvertUtf16Stream(files.in(), files.out(), pattern, PassContext(dialogs), steps).result,
        StreamResult::kDone);
    EXPECT_GT(steps, 50000);
    EXPECT_LE(files.files().largest_read(), c.most_requested);
  }
}

}  // namespace
}  // namespace zandrel
