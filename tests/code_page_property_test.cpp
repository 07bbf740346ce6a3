// The byte pass on a double-byte code page is the pass on characters: for random texts and names
// of the code page (every double-byte character, ASCII letters around them, FROM and TO mixing
// both), the output decodes in the code page and equals, character for character, the pass over
// the same text in UTF-8 (where no byte of a character can be taken for an ASCII letter), with
// the same stop, steps, questions and notices for the same scripted answers.
#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>
#include <vector>

#include "engine/convert_name.h"
#include "engine/convert_stream.h"
#include "engine/messages.h"
#include "platform/testing/memory_file_system.h"
#include "platform/testing/scripted_dialogs.h"
#include "platform/text_encoding.h"
#include "tests/utf16_support/utf16_text.h"

namespace zandrel {
namespace {

// One character, in the code page and in UTF-8.
struct Character {
  std::string bytes, utf8;
};

// The characters of a code page a random text is made of.
struct Alphabet {
  std::vector<Character> double_byte;  // every one the code page has
  std::vector<Character> tricky;       // those whose second byte is a, A, b, B or a lead byte
  std::vector<Character> ascii = {{"a", "a"}, {"A", "A"}, {"b", "b"}, {"B", "B"}};
  std::vector<Character> spacing = {{"\n", "\n"}, {" ", " "}};
};

Alphabet AlphabetOf(const CodePage& code_page) {
  Alphabet alphabet;
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    if (!code_page.IsLead(static_cast<unsigned char>(lead))) continue;
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
      const std::optional<std::u16string> units = DecodeCodePage(bytes, code_page.number());
      if (!units || units->empty()) continue;
      // Only characters that come back as the same bytes: a text of them has one spelling.
      if (EncodeCodePage(*units, code_page.number()) != bytes) continue;
      const std::optional<std::string> utf8 = EncodeUtf8(*units);
      if (!utf8) continue;
      alphabet.double_byte.push_back({bytes, *utf8});
      const char t = static_cast<char>(trail);
      if (t == 'a' || t == 'A' || t == 'b' || t == 'B' ||
          code_page.IsLead(static_cast<unsigned char>(trail))) {
        alphabet.tricky.push_back({bytes, *utf8});
      }
    }
  }
  return alphabet;
}

// A random run of characters: ASCII letters, tricky characters and any double-byte character,
// with spacing when `lines`.
struct Text {
  std::string bytes, utf8;
  void Add(const Character& c) {
    bytes += c.bytes;
    utf8 += c.utf8;
  }
};

Text RandomText(std::mt19937& random, const Alphabet& alphabet, std::size_t min_length,
                std::size_t max_length, bool lines) {
  Text text;
  const std::size_t length =
      std::uniform_int_distribution<std::size_t>(min_length, max_length)(random);
  auto pick = [&random](const std::vector<Character>& from) -> const Character& {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
  };
  for (std::size_t i = 0; i < length; ++i) {
    switch (random() % (lines ? 5 : 4)) {
      case 0:
      case 1:
        text.Add(pick(alphabet.ascii));
        break;
      case 2:
        text.Add(pick(alphabet.tricky));
        break;
      case 3:
        text.Add(pick(alphabet.double_byte));
        break;
      default:
        text.Add(pick(alphabet.spacing));
        break;
    }
  }
  return text;
}

// The variant a question names, from the question's text.
std::string QuestionVariant(std::string_view question) {
  const std::string_view pattern = engine_text::kSingleFileQuestion;
  const std::size_t hole = pattern.find("%s");
  const std::size_t tail = pattern.size() - hole - 2;
  if (question.size() < hole + tail) return "<no question>";
  return std::string(question.substr(hole, question.size() - hole - tail));
}

struct Conversion {
  StreamResult result = StreamResult::kDone;
  std::string text;  // in the encoding it was converted in
  int steps = 0;
  std::vector<std::string> variants;  // named by the questions
  std::size_t notices = 0;
};

Conversion Convert(const std::string& input, const std::string& to, const std::string& from,
                   const CodePage& code_page, const std::deque<int>& answers) {
  Conversion conversion;
  ScriptedDialogs dialogs(answers);
  MemoryFilePair files(input);
  const PassContext context(dialogs);
  conversion.result = ConvertStream(files.in(), files.out(), Pattern(to, from, code_page), context,
                                    conversion.steps)
                          .result;
  conversion.text = files.written();
  for (const std::string& question : dialogs.questions) {
    conversion.variants.push_back(QuestionVariant(question));
  }
  conversion.notices = dialogs.notices.size();
  return conversion;
}

// UTF-8 of text in `code_page`, or a mark that it does not decode.
std::string Utf8Of(std::string_view bytes, const CodePage& code_page) {
  const std::optional<std::u16string> units = DecodeCodePage(bytes, code_page.number());
  if (!units) return "<not text of code page " + std::to_string(code_page.number()) + ">";
  return EncodeUtf8(*units).value_or("<no UTF-8>");
}

constexpr int kAnswers[] = {1, 6, 7, 2, 6, 7, -1};

class CodePageProperty : public ::testing::TestWithParam<unsigned> {};

TEST_P(CodePageProperty, TheBytePassIsThePassOnCharacters) {
  const std::optional<CodePage> code_page = CodePageOfNumber(GetParam());
  if (!code_page) GTEST_SKIP() << "the system has no code page " << GetParam();
  ASSERT_TRUE(code_page->has_lead_bytes());
  const Alphabet alphabet = AlphabetOf(*code_page);
  ASSERT_GT(alphabet.double_byte.size(), 5000u);
  ASSERT_FALSE(alphabet.tricky.empty());
  std::mt19937 random(20261222 + GetParam());
  for (int round = 0; round < 2000; ++round) {
    // One round in four has a long FROM (past the vector filter's needles).
    const bool long_from = round % 4 == 3;
    const Text from = long_from ? RandomText(random, alphabet, 12, 24, false)
                                : RandomText(random, alphabet, 1, 3, false);
    const Text to = RandomText(random, alphabet, 1, 3, false);
    Text text = RandomText(random, alphabet, 0, 40, true);
    // FROM itself in the text, with its own letters recased now and then.
    for (int piece = 0; piece < 3; ++piece) {
      Text copy;
      for (std::size_t i = 0; i < from.bytes.size();) {
        const bool lead = code_page->IsLead(static_cast<unsigned char>(from.bytes[i]));
        const std::size_t size = lead ? 2 : 1;
        std::string c = from.bytes.substr(i, size);
        if (!lead && random() % 4 == 0) c[0] ^= 0x20;
        copy.Add({c, lead ? Utf8Of(c, *code_page) : c});
        i += size;
      }
      text.Add({copy.bytes, copy.utf8});
      const Text gap = RandomText(random, alphabet, 0, 4, true);
      text.Add({gap.bytes, gap.utf8});
    }
    std::deque<int> answers;
    for (int i = 0; i < 6; ++i) {
      answers.push_back(kAnswers[std::uniform_int_distribution<int>(0, 6)(random)]);
    }
    SCOPED_TRACE("round " + std::to_string(round) + ": from " + from.utf8 + ", to " + to.utf8 +
                 ", text " + text.utf8);

    const Conversion bytes = Convert(text.bytes, to.bytes, from.bytes, *code_page, answers);
    const Conversion model = Convert(text.utf8, to.utf8, from.utf8, CodePage::kUtf8, answers);
    EXPECT_EQ(bytes.result, model.result);
    EXPECT_EQ(Utf8Of(bytes.text, *code_page), model.text);
    EXPECT_EQ(bytes.steps, model.steps);
    ASSERT_EQ(bytes.variants.size(), model.variants.size());
    for (std::size_t i = 0; i < bytes.variants.size(); ++i) {
      EXPECT_EQ(Utf8Of(bytes.variants[i], *code_page), model.variants[i]);
    }
    EXPECT_EQ(bytes.notices, model.notices);

    // The text without its line ends, as a name.
    std::string name = text.bytes, name_utf8 = text.utf8;
    std::erase(name, '\n');
    std::erase(name_utf8, '\n');
    ScriptedDialogs name_dialogs, model_dialogs;
    std::string converted, modelled;
    const int status = ConvertName(name_dialogs, name, to.bytes, from.bytes, converted, *code_page);
    EXPECT_EQ(status, ConvertName(model_dialogs, name_utf8, to.utf8, from.utf8, modelled));
    if (status == 0) {
      EXPECT_EQ(Utf8Of(converted, *code_page), modelled);
    }
    EXPECT_EQ(name_dialogs.notices.size(), model_dialogs.notices.size());
  }
}

// Japanese (Shift-JIS), simplified Chinese (GBK), Korean (Unified Hangul Code), traditional
// Chinese (Big5).
INSTANTIATE_TEST_SUITE_P(DoubleByteCodePages, CodePageProperty,
                         ::testing::Values(932u, 936u, 949u, 950u));

TEST(CodePageOfNumber, TheSystemsLeadBytes) {
  EXPECT_EQ(CodePageOfNumber(65001), CodePage::kUtf8);
  const std::optional<CodePage> shift_jis = CodePageOfNumber(932);
  ASSERT_TRUE(shift_jis);
  EXPECT_EQ(*shift_jis, CodePage::kShiftJis);
  const std::optional<CodePage> western = CodePageOfNumber(1252);
  ASSERT_TRUE(western);
  EXPECT_FALSE(western->has_lead_bytes());
  EXPECT_EQ(western->number(), 1252u);
  // The lead bytes the code pages are known for; 0x80 stands alone in each.
  const struct {
    unsigned number;
    unsigned char lead, single;
  } known[] = {{936, 0x81, 0x80}, {949, 0xB0, 0x7F}, {950, 0xA4, 0x80}};
  for (const auto& k : known) {
    SCOPED_TRACE(k.number);
    const std::optional<CodePage> code_page = CodePageOfNumber(k.number);
    if (!code_page) continue;
    EXPECT_TRUE(code_page->IsLead(k.lead));
    EXPECT_FALSE(code_page->IsLead(k.single));
    EXPECT_FALSE(code_page->IsLead('A'));
  }
}

}  // namespace
}  // namespace zandrel
