// A line longer than a block is converted in windows: the same bytes, steps, questions and
// notices, in the same order, as when it is converted whole; the site of a question is the whole
// line's, cut around its variant.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/background_output.h"
#include "engine/convert_stream.h"
#include "engine/convert_utf16_stream.h"
#include "platform/testing/faulty_file_system.h"
#include "platform/testing/memory_file_system.h"
#include "platform/testing/scripted_dialogs.h"
#include "tests/utf16_support/utf16_text.h"

namespace zandrel {
namespace {

using testing::Units;
using testing::UnitsOfBytes;
using testing::Utf16Bytes;
using testing::Utf8;

// Answers from a script and records, in order, every question and notice, and each site shown.
class SiteRecordingDialogs final : public ScriptedDialogs {
 public:
  // Owned copies of what was shown, kept beyond the call; offset is where variant begins in line.
  struct Site {
    long line_number;
    std::string line;
    std::size_t offset;
    std::string variant;
  };

  SiteRecordingDialogs(std::deque<int> answers, bool wants_sites)
      : ScriptedDialogs(std::move(answers)), wants_sites_(wants_sites) {}

  bool WantsVariantSites() const override { return wants_sites_; }
  void ShowVariantSite(const VariantSite& site) override {
    sites.push_back(
        {site.line_number, std::string(site.line), site.offset, std::string(site.variant)});
  }
  // The question is recorded before the script answers, so one that does not open (-1) is counted
  // as well.
  std::optional<PromptChoice> VariantPrompt(std::string_view question) override {
    events.push_back("question: " + std::string(question));
    return ScriptedDialogs::VariantPrompt(question);
  }
  void Notice(std::string_view text) override {
    events.push_back("notice: " + std::string(text));
    ScriptedDialogs::Notice(text);
  }

  std::vector<Site> sites;
  // Questions and notices share one list so that their order relative to each other is compared
  // too.
  std::vector<std::string> events;

 private:
  bool wants_sites_;
};

// RandomTextsConvertAsWholeLines casts 0, 1 and 2 to this type, so the values must start at 0 and
// stay contiguous.
enum class Encoding { kBytes, kUtf16Little, kUtf16Big };

// How byte text reaches the stream: read, or in place from a mapped file, with or without an
// output that writes it behind and takes each run as a lent view.
enum class Reading { kRead, kMapped, kMappedAndLent };

// One conversion to run: text in UTF-8 (converted as it is, or as UTF-16 after a mark).
struct Input {
  Encoding encoding = Encoding::kBytes;
  // For byte text these are bytes of code_page, as in the Shift-JIS test; for UTF-16 they are
  // taken as UTF-8 and converted.
  std::string text, from, to;
  // Used from the front, one for each question. The tables below show 6 replacing one occurrence,
  // 7 keeping text up to the next exact one, 1 replacing that variant from then on, and -1 a
  // question that does not open.
  std::deque<int> answers;
  bool wants_sites = true;
  bool folder = false;
  CodePage code_page = CodePage::kUtf8;  // of byte text
  Reading reading = Reading::kRead;      // of byte text
};

struct Conversion {
  StreamResult result = StreamResult::kDone;
  std::string output;  // as written
  // More than replacements: with answers -1, -1, 6 a single replacement ends at 3 steps.
  int steps = 0;
  std::vector<std::string> events;
  std::vector<SiteRecordingDialogs::Site> sites;
};

// kBytes would give kLittle too, but callers ask only for UTF-16 text.
ByteOrder OrderOf(Encoding encoding) {
  return encoding == Encoding::kUtf16Big ? ByteOrder::kBig : ByteOrder::kLittle;
}

// UTF-8 text as the bytes of a file of `encoding`.
std::string Encoded(Encoding encoding, std::string_view text) {
  if (encoding == Encoding::kBytes) return std::string(text);
  // The bytes begin with the two-byte mark, so offsets into such a file are 2 more than offsets
  // into its text.
  return Utf16Bytes(Units(text), OrderOf(encoding));
}

// Runs the input through the entry point that fits it: ConvertMappedStream for mapped bytes,
// ConvertStream for bytes that are read, ConvertUtf16Stream otherwise. `pieces` shapes the reads
// and has no effect on a mapped file. An early return hands back a Conversion that still says
// kDone, but the EXPECT before it has by then failed the test.
Conversion Convert(const Input& input, const StreamLimits& limits,
                   std::vector<std::size_t> pieces = {}) {
  SiteRecordingDialogs dialogs(input.answers, input.wants_sites);
  PassContext context(dialogs, input.folder ? Question::kFolderFile : Question::kSingleFile,
                      "/src/app.rc");
  context.file_path = "/src/app.rc";
  Conversion c;
  if (input.encoding == Encoding::kBytes && input.reading != Reading::kRead) {
    MemoryFileSystem fs;
    fs.Put("/src/app.rc", input.text);
    auto in = fs.OpenRead("/src/app.rc");
    auto out = fs.OpenWrite("/src/$app.rc", 0644);
    EXPECT_TRUE(in.ok() && out.ok());
    if (!in.ok() || !out.ok()) return c;
    // Declared before `output` and so destroyed after it: a lent run is a view of these mapped
    // bytes, which must outlive the writer that holds it.
    const std::unique_ptr<MappedFile> mapped = (*in)->Map();
    EXPECT_TRUE(mapped != nullptr);
    if (mapped == nullptr) return c;
    std::unique_ptr<OutputFile> output = std::move(*out);
    BlockLender* lender = nullptr;
    if (input.reading == Reading::kMappedAndLent) {
      std::unique_ptr<BackgroundOutputFile> behind = BackgroundOutputFile::Start(output);
      EXPECT_TRUE(behind != nullptr) << "the writer's thread did not start";
      if (behind == nullptr) return c;
      // `lender` and `output` are the same object seen through two types. `output` owns it, so it
      // must not be reset while the conversion may still lend to it.
      lender = behind.get();
      output = std::move(behind);
    }
    c.result = ConvertMappedStream(*mapped, *output, Pattern(input.to, input.from, input.code_page),
                                   context, c.steps, limits, lender)
                   .result;
    // The contents are fetched only after Close, since a writer that works behind may not have put
    // every run in the file before then.
    EXPECT_TRUE(output->Close().ok());
    c.output = fs.Contents("/src/$app.rc").value_or("");
  } else if (input.encoding == Encoding::kBytes) {
    MemoryFilePair files(input.text, {.read_pieces = std::move(pieces)});
    c.result =
        ConvertStream(files.in(), files.out(), Pattern(input.to, input.from, input.code_page),
                      context, c.steps, limits)
            .result;
    c.output = files.written();
  } else {
    const ByteOrder order = OrderOf(input.encoding);
    const std::string bytes = Encoded(input.encoding, input.text);
    MemoryFilePair files(bytes, {.read_pieces = std::move(pieces)});
    const StatusOr<Utf16Pattern> pattern =
        MakeUtf16Pattern(input.to, input.from, CodePage::kUtf8, order);
    EXPECT_TRUE(pattern.ok());
    if (!pattern.ok()) return c;
    c.result =
        ConvertUtf16Stream(files.in(), files.out(), *pattern, context, c.steps, limits).result;
    c.output = files.written();
    // The converter has to pass the mark through unchanged, because the rest of the output is
    // decoded by it.
    EXPECT_EQ(c.output.substr(0, 2), bytes.substr(0, 2)) << "the byte-order mark stays";
  }
  c.events = dialogs.events;
  c.sites = dialogs.sites;
  return c;
}

// Whole lines: every test text is far shorter than the programs' block.
const StreamLimits kWholeLines{};

// The windowed conversion gives what the whole-line one gives, and each site is a cut of the
// whole line's site with the variant at the same place. On a stop, both have written the lines
// before the stopping one, and the windowed one also the windows before the stopping one.
void ExpectSameAsWholeLines(const Conversion& windowed, const Conversion& whole) {
  EXPECT_EQ(windowed.result, whole.result);
  if (whole.result == StreamResult::kDone) {
    EXPECT_EQ(windowed.output, whole.output);
  } else {
    // When the only line of a text stops, the whole-line run has written nothing and this compares
    // two empty strings; with earlier lines finished, it checks that the windowed run wrote them
    // identically.
    EXPECT_EQ(windowed.output.substr(0, whole.output.size()), whole.output);
  }
  EXPECT_EQ(windowed.steps, whole.steps);
  EXPECT_EQ(windowed.events, whole.events);
  // The loop indexes both lists, so the sizes must agree first. A failed ASSERT leaves only this
  // helper, not the test that called it.
  ASSERT_EQ(windowed.sites.size(), whole.sites.size());
  for (std::size_t i = 0; i < whole.sites.size(); ++i) {
    SCOPED_TRACE("site " + std::to_string(i));
    const auto& cut = windowed.sites[i];
    const auto& line = whole.sites[i];
    EXPECT_EQ(cut.line_number, line.line_number);
    EXPECT_EQ(cut.variant, line.variant);
    // Also guards the subtraction below, which is unsigned and would wrap to a huge position.
    ASSERT_LE(cut.offset, line.offset);
    // Moves the cut to its place in the line. With 500 x's before the variant and a cut of 8 on
    // each side, line.offset is 500 and cut.offset 8, so the 21 bytes from 492 are compared.
    EXPECT_EQ(line.line.substr(line.offset - cut.offset, cut.line.size()), cut.line);
  }
}

// Two conversions cut the same way: everything alike, each site too.
void ExpectSame(const Conversion& a, const Conversion& b) {
  EXPECT_EQ(a.result, b.result);
  // Compared in full even after a stop, unlike above: with the same limits both runs must have
  // written the same windows by then.
  EXPECT_EQ(a.output, b.output);
  EXPECT_EQ(a.steps, b.steps);
  EXPECT_EQ(a.events, b.events);
  ASSERT_EQ(a.sites.size(), b.sites.size());
  for (std::size_t i = 0; i < a.sites.size(); ++i) {
    SCOPED_TRACE("site " + std::to_string(i));
    EXPECT_EQ(a.sites[i].line_number, b.sites[i].line_number);
    EXPECT_EQ(a.sites[i].line, b.sites[i].line);
    EXPECT_EQ(a.sites[i].offset, b.sites[i].offset);
    EXPECT_EQ(a.sites[i].variant, b.sites[i].variant);
  }
}

// Runs each row in all three encodings, first against the result written in the table, then
// against the same input converted by whole lines. The second check also covers the texts of the
// questions and the sites, which the table leaves out.
TEST(WindowedStream, LinesLongerThanABlockConvertAsWholeLines) {
  // Far longer than the windows used here, so the occurrences on either side of it fall in
  // different windows and any state between them has to be carried over.
  const std::string dots(100, '.');
  const struct {
    const char* name;
    std::string text, from, to;
    std::deque<int> answers;
    StreamResult result;
    std::string output;
    int steps;
    // Questions alone; the notice that goes with an abort is added where this is compared.
    std::size_t questions;
  } kCases[] = {
      {"occurrences across window ends",
       std::string(37, '.') + "myapp" + dots + "MYAPP" + std::string(33, '.') + "MyApp\n",
       "MyApp",
       "NewTool",
       {},
       StreamResult::kDone,
       std::string(37, '.') + "newtool" + dots + "NEWTOOL" + std::string(33, '.') + "NewTool\n",
       3,
       0},
      {"answer 7 keeps the text up to an exact occurrence windows later",
       "Myapp" + dots + "myapp" + dots + "MyApp myapp\n",
       "MyApp",
       "NewTool",
       {7},
       StreamResult::kDone,
       "Myapp" + dots + "myapp" + dots + "NewTool newtool\n",
       2,
       1},
      {"answer 7 with no exact occurrence keeps the line; the next is converted",
       "Myapp" + dots + "myapp\nmyapp Myapp\n",
       "MyApp",
       "NewTool",
       {7, 6},
       StreamResult::kDone,
       "Myapp" + dots + "myapp\nnewtool NewTool\n",
       3,
       2},
      {"answer 6 asks again windows later",
       "Myapp" + dots + "Myapp" + dots + "\n",
       "MyApp",
       "NewTool",
       {6, 6},
       StreamResult::kDone,
       "NewTool" + dots + "NewTool" + dots + "\n",
       2,
       2},
      {"replace-all holds windows later; a different variant aborts",
       "Myapp" + dots + "Myapp" + dots + "mYapp",
       "MyApp",
       "NewTool",
       {1},
       StreamResult::kAborted,
       "",
       2,
       1},
      {"questions that do not open, across windows",
       dots + "Myapp" + dots + "\n",
       "MyApp",
       "NewTool",
       {-1, -1, 6},
       StreamResult::kDone,
       dots + "NewTool" + dots + "\n",
       3,
       3},
      {"three questions that do not open cancel",
       dots + "Myapp" + dots + "\n",
       "MyApp",
       "NewTool",
       {-1, -1, -1},
       StreamResult::kCancelled,
       "",
       2,
       3},
      {"output far longer than the input is written in pieces",
       std::string(300, 'a') + "\n",
       "a",
       std::string(40, 'b'),
       {},
       StreamResult::kDone,
       [] {
         // 300 letters become 300 * 40 = 12000, so the output passes flush_at many times while the
         // input is still in the same line.
         std::string s;
         for (int i = 0; i < 300; ++i) s += std::string(40, 'b');
         return s + "\n";
       }(),
       300,
       0},
      {"an empty replacement",
       dots + "myapp" + dots + "myapp",
       "MyApp",
       "",
       {},
       StreamResult::kDone,
       dots + dots,
       2,
       0},
      {"a last line without its line feed, ending in part of FROM",
       dots + "MyApp" + dots + "MyAp",
       "MyApp",
       "NewTool",
       {},
       StreamResult::kDone,
       dots + "NewTool" + dots + "MyAp",
       1,
       0},
  };
  // A block of 16 is little more than three times the 5 units of FROM, so occurrences meet window
  // ends at many positions.
  const StreamLimits windows{.block = 16, .site_context = 2, .flush_at = 8};
  for (const Encoding encoding : {Encoding::kBytes, Encoding::kUtf16Little, Encoding::kUtf16Big}) {
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::string(c.name) + ", encoding " +
                   std::to_string(static_cast<int>(encoding)));
      const Input input{encoding, c.text, c.from, c.to, c.answers};
      // Reads of 3, 7 and 1 bytes are odd, so in UTF-16 they end between the two bytes of a unit.
      const Conversion windowed = Convert(input, windows, {3, 7, 1});
      EXPECT_EQ(windowed.result, c.result);
      // After a stop the windowed run may already have written part of the stopped line, so the
      // table's text is held only against finished runs.
      if (c.result == StreamResult::kDone) {
        EXPECT_EQ(windowed.output, Encoded(encoding, c.output));
      }
      EXPECT_EQ(windowed.steps, c.steps);
      // The comparison adds 1 for an abort, which gives one notice after its questions. A cancel
      // gives none: three unopened questions are three events.
      EXPECT_EQ(windowed.events.size(), c.questions + (c.result == StreamResult::kAborted));
      ExpectSameAsWholeLines(windowed, Convert(input, kWholeLines));
    }
  }
}

TEST(WindowedStream, TheSiteOfAQuestionIsCutAroundItsVariant) {
  // Each side is several blocks long, so neither end of the line is in the buffer when the
  // question comes.
  const std::string before(500, 'x'), after(500, 'y');
  const struct {
    const char* name;
    Encoding encoding;
    std::string text;
    long line_number;
    // Line feeds and carriage returns belong to the shown line, as the row near the line's end has
    // it.
    std::string line;
    std::size_t offset;
  } kCases[] = {
      {"in the middle of a line", Encoding::kBytes, "a\nb\n" + before + "Myapp" + after + "\n", 3,
       "xxxxxxxxMyappyyyyyyyy", 8},
      {"near the line's start", Encoding::kBytes, "a\nxxxMyapp" + after + "\n", 2,
       "xxxMyappyyyyyyyy", 3},
      {"near the line's end", Encoding::kBytes, before + "Myappyy\r\nb\n", 1, "xxxxxxxxMyappyy\r\n",
       8},
      {"UTF-16, in the middle of a line", Encoding::kUtf16Little,
       "a\n" + before + "Myapp" + after + "\n", 2, "xxxxxxxxMyappyyyyyyyy", 8},
      {"UTF-16, the first line after the mark", Encoding::kUtf16Big,
       "xx" + std::string("Myapp") + after, 1, "xxMyappyyyyyyyy", 2},
      // A cut falls inside the surrogate pair of 😀: the pair is left out, never split.
      {"UTF-16, a cut never splits a pair", Encoding::kUtf16Little,
       before +
           "\xF0\x9F\x98\x80"
           "1234567Myapp1234567\xF0\x9F\x98\x80" +
           after + "\n",
       1, "1234567Myapp1234567", 7},
  };
  // The context of 8 is counted in units on each side of the variant: 8 + 5 + 8 = 21 in the middle
  // of a line, fewer where the line begins or ends sooner. In the row with pairs, 7 digits and
  // half a pair would make 8, so the cut shrinks to 7.
  const StreamLimits windows{.block = 64, .site_context = 8, .flush_at = 64};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const Input input{c.encoding, c.text, "MyApp", "NewTool", {6}};
    const Conversion windowed = Convert(input, windows);
    ASSERT_EQ(windowed.sites.size(), 1u);
    EXPECT_EQ(windowed.sites[0].line_number, c.line_number);
    EXPECT_EQ(windowed.sites[0].line, c.line);
    EXPECT_EQ(windowed.sites[0].offset, c.offset);
    EXPECT_EQ(windowed.sites[0].variant, "Myapp");
    ExpectSameAsWholeLines(windowed, Convert(input, kWholeLines));
  }
}

// Random texts of long lines, random FROM and TO in mixed case, random answers, random limits
// and reads: the windowed conversion equals the whole-line one.
TEST(WindowedStream, RandomTextsConvertAsWholeLines) {
  // A fixed seed gives the same rounds on every run with the same standard library, so a failing
  // round can be run again.
  std::mt19937 random(20261222);
  auto below = [&](std::size_t n) {
    // n must be at least 1: for 0, n - 1 wraps round to the largest value.
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  // "a" and "A" stand twice to make letters, and with them variants in other cases, more frequent.
  // The draw below uses below(8), the length of this list, so the two must change together.
  const std::vector<std::string> kFromAlphabet = {"a", "b", "A", "B", "a", "A", "\xE3\x81\x82",
                                                  "-"};
  const std::vector<std::string> kToAlphabet = {"x", "Y", "z", "\xE3\x81\x82"};
  const std::vector<std::string> kTextAlphabet = {
      "a", "b", "A", "B", " ", "\xE3\x81\x82", "\xF0\x9F\x98\x80", "\r"};
  // 6 and 7 stand twice because questions go on after them, whereas a 1 settles a variant for good
  // and would leave little to ask.
  constexpr int kAnswers[] = {1, 6, 7, 6, 7, 2, -1};
  int windowed_lines = 0, asked = 0, skipped = 0, changed = 0;
  for (int round = 0; round < 4000; ++round) {
    Input input;
    input.encoding = static_cast<Encoding>(round % 3);
    for (std::size_t i = 0, n = 1 + below(5); i < n; ++i) input.from += kFromAlphabet[below(8)];
    // One round in ten takes 20 to 39 characters, to make the output outgrow flush_at quickly; the
    // others take 0 to 5, so an empty TO comes up as well.
    const std::size_t to_length = round % 10 == 0 ? 20 + below(20) : below(6);
    for (std::size_t i = 0; i < to_length; ++i) input.to += kToAlphabet[below(4)];
    // Pieces: FROM in random cases, or one character; a line feed now and then.
    const std::size_t pieces = below(500);
    for (std::size_t i = 0; i < pieces; ++i) {
      // Of 100 pieces about 30 are FROM, 2 a line feed and 68 one character, so a line runs to
      // some 50 pieces and usually outgrows a block of at most 48.
      const std::size_t kind = below(100);
      if (kind < 30) {
        for (char c : input.from) {
          // Bit 0x20 is the case of an ASCII letter: 'a' (61) becomes 'A' (41) and back. The range
          // check keeps '-' and the bytes of あ as they are, so the text stays valid UTF-8.
          if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z' && below(3) == 0) c ^= 0x20;
          input.text += c;
        }
      } else if (kind < 32) {
        input.text += '\n';
      } else {
        input.text += kTextAlphabet[below(kTextAlphabet.size())];
      }
    }
    for (int i = 0; i < 8; ++i) input.answers.push_back(kAnswers[below(std::size(kAnswers))]);
    input.wants_sites = round % 2 == 0;
    input.folder = round % 5 == 0;
    // A block may be as small as 1, shorter than FROM itself; BufferUnits gives the size that is
    // really used then.
    const StreamLimits limits{
        .block = 1 + below(48), .site_context = below(7), .flush_at = 1 + below(64)};
    std::vector<std::size_t> reads;
    // Zero to three sizes of 1 to 9 bytes; with none, the reads are not cut up.
    for (std::size_t i = 0, n = below(4); i < n; ++i) reads.push_back(1 + below(9));
    SCOPED_TRACE("round " + std::to_string(round) + ": from " + input.from + ", to " + input.to +
                 ", block " + std::to_string(limits.block) + ", context " +
                 std::to_string(limits.site_context) + ", text " + input.text);

    const Conversion whole = Convert(input, kWholeLines);
    const Conversion windowed = Convert(input, limits, reads);
    ExpectSameAsWholeLines(windowed, whole);
    if (input.encoding == Encoding::kBytes && !input.text.empty()) {
      // In place from a mapped file (an empty one has no view): cut the same way, so everything
      // is as read.
      for (const Reading reading : {Reading::kMapped, Reading::kMappedAndLent}) {
        SCOPED_TRACE(reading == Reading::kMapped ? "mapped" : "mapped and lent");
        input.reading = reading;
        // `windowed` was made with random read sizes and this run with none, so equality also
        // shows that the way the bytes arrive does not move the cuts.
        ExpectSame(Convert(input, limits), windowed);
      }
      input.reading = Reading::kRead;
    }
    // Stops at the first bad round, whose trace names its input. The totals below may then fall
    // short merely because rounds are missing.
    if (HasFailure()) break;

    // What the rounds reached: lines in windows, questions, answer 7 and replacements.
    const std::size_t unit = input.encoding == Encoding::kBytes ? 1 : 2;
    // The length a line must exceed to be converted in windows, counted in units: bytes for byte
    // text, pairs of bytes for UTF-16.
    const std::size_t buffer = BufferUnits(
        limits, unit,
        input.encoding == Encoding::kBytes ? input.from.size() : Units(input.from).size());
    std::size_t longest = 0;
    // For "ab\ncd" the lines are 0 to 2 and 3 to 5; a last line without a line feed has its npos
    // clamped to the size, and begin then passes the end.
    for (std::size_t begin = 0; begin < input.text.size();) {
      const std::size_t end = std::min(input.text.find('\n', begin), input.text.size());
      longest = std::max(longest, input.encoding == Encoding::kBytes
                                      ? end - begin
                                      : Units(input.text.substr(begin, end - begin)).size());
      begin = end + 1;
    }
    // Adds 0 or 1, so this counts rounds with such a line, not lines.
    windowed_lines += longest > buffer;
    // No more than the eight scripted answers, which also keeps the range in the count below
    // inside the list.
    const std::size_t questions = std::min<std::size_t>(whole.sites.size(), 8);
    asked += questions > 0;
    skipped += std::count(input.answers.begin(), input.answers.begin() + questions, 7) > 0;
    changed += whole.output != Encoded(input.encoding, input.text);
  }
  // Floors for the 4000 rounds: without them, a change to the generator or the limits could leave
  // the comparisons passing on texts that hardly use windows, questions or answer 7.
  EXPECT_GT(windowed_lines, 3000);
  EXPECT_GT(asked, 2000);
  EXPECT_GT(skipped, 1000);
  EXPECT_GT(changed, 3500);
}

TEST(WindowedStream, ShiftJisWindowsNeverSplitACharacter) {
  // Trail bytes that are letters (ア 83 41, プ 83 76) or a separator (ソ 83 5C) next to ASCII
  // letters: a window that began inside a character would take its trail byte for one.
  std::mt19937 random(932);
  auto below = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  // The order matters: FROM draws from the first four, ASCII letters only, TO from all but the
  // space. With FROM "v", a window starting on the second byte of プ (83 76) would see a match and
  // leave a stray 83.
  const std::vector<std::string> kAlphabet = {"A",        "v",        "a",        "V", "\x83\x41",
                                              "\x83\x76", "\x83\x5C", "\x82\xA0", " "};
  int windowed_lines = 0;
  for (int round = 0; round < 3000; ++round) {
    Input input;
    input.code_page = CodePage::kShiftJis;
    for (std::size_t i = 0, n = 1 + below(3); i < n; ++i) input.from += kAlphabet[below(4)];
    for (std::size_t i = 0, n = below(4); i < n; ++i) input.to += kAlphabet[below(8)];
    for (std::size_t i = 0, n = below(300); i < n; ++i) {
      input.text += below(10) == 0 ? input.from : kAlphabet[below(kAlphabet.size())];
    }
    // Only answers after which questions go on, so later windows have matches to decide as well.
    for (int i = 0; i < 8; ++i) input.answers.push_back(below(2) == 0 ? 6 : 7);
    const StreamLimits limits{
        .block = 1 + below(24), .site_context = below(5), .flush_at = 1 + below(32)};
    SCOPED_TRACE("round " + std::to_string(round));
    const Conversion whole = Convert(input, kWholeLines);
    const Conversion windowed = Convert(input, limits);
    ExpectSameAsWholeLines(windowed, whole);
    if (HasFailure()) break;
    // The alphabet has no line feed, so the text is one line and its size is the line's length.
    windowed_lines += input.text.size() > limits.block + input.from.size();
  }
  EXPECT_GT(windowed_lines, 2000);
}

// A read that fails inside a line in windows, and a unit out of step far into one, end the
// conversion with their failure.
TEST(WindowedStream, FailuresInsideALineInWindowsStopTheConversion) {
  const StreamLimits windows{.block = 64, .site_context = 4, .flush_at = 64};
  // 1006 bytes, and twice that plus the mark in UTF-16, against a block of 64: both failures come
  // many windows into the line.
  const std::string line = std::string(500, 'x') + "myapp" + std::string(500, 'x') + "\n";
  const struct {
    const char* name;
    Encoding encoding;
    std::string bytes;
    // Bytes that can be read before a read fails. 300 and 700 both fall among the first x's; the
    // largest size_t means that no read fails.
    std::size_t good;
    StreamResult result;
    // The offset in the reason counts from the start of the file: the 2 bytes of the mark and 600
    // units of 2 bytes put the inserted unit at 1202. The offset is even, so 00 0A is read as one
    // unit.
    std::string reason;
  } kCases[] = {
      {"bytes, a read fails", Encoding::kBytes, line, 300, StreamResult::kReadFailed,
       InjectedReason()},
      {"UTF-16, a read fails", Encoding::kUtf16Little, Encoded(Encoding::kUtf16Little, line), 700,
       StreamResult::kReadFailed, InjectedReason()},
      // U+0A00: a line feed whose bytes are out of step, 1200 bytes into the line.
      {"UTF-16, a unit out of step", Encoding::kUtf16Little,
       Encoded(Encoding::kUtf16Little, line).insert(1202, std::string("\x00\x0A", 2)),
       static_cast<std::size_t>(-1), StreamResult::kUnsound,
       "UTF-16 text out of step at byte 1202 (a byte missing or extra, or the other byte order)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ScriptedDialogs dialogs;
    MemoryFilePair files(c.bytes, {.readable = c.good});
    int steps = 0;
    StreamOutcome outcome;
    if (c.encoding == Encoding::kBytes) {
      outcome = ConvertStream(files.in(), files.out(), Pattern("NewTool", "MyApp"),
                              PassContext(dialogs), steps, windows);
    } else {
      const Utf16Pattern pattern =
          *MakeUtf16Pattern("NewTool", "MyApp", CodePage::kUtf8, ByteOrder::kLittle);
      outcome = ConvertUtf16Stream(files.in(), files.out(), pattern, PassContext(dialogs), steps,
                                   windows);
    }
    EXPECT_EQ(outcome.result, c.result);
    EXPECT_EQ(outcome.failure.reason(), c.reason);
    // A finished conversion would be longer than its input, as NewTool has two letters more than
    // MyApp, so a shorter output means that it stopped early.
    EXPECT_LT(files.written().size(), c.bytes.size()) << "the conversion stopped inside the line";
  }
}

// A line of 3 MiB is read into the block's buffer, which never grows, and converts as a whole
// line does.
TEST(WindowedStream, ALongLineIsReadIntoTheBlock) {
  const std::size_t kMiB = 1 << 20;
  std::string line;
  while (line.size() < 3 * kMiB) line += "int myApp = MyApp + MYAPP; ";
  line += '\n';
  const Pattern pattern("NewTool", "MyApp");
  // Answer 1 once: every later myApp is replaced without a question.
  ScriptedDialogs answering({1});
  const PassContext answered(answering);
  std::string expected;
  int expected_steps = 0;
  VariantState state;
  // The expected text and steps come from one pass over the whole line in memory, with no blocks
  // or files in between.
  ASSERT_EQ(SubstituteText(pattern, line, state, expected_steps, answered, expected),
            PassResult::kDone);
  for (const Encoding encoding : {Encoding::kBytes, Encoding::kUtf16Little}) {
    SCOPED_TRACE(static_cast<int>(encoding));
    // A fresh script for each encoding, since its single answer is used up by the first myApp.
    ScriptedDialogs replies({1});
    const PassContext with_replies(replies);
    int steps = 0;
    std::string bytes = line;
    if (encoding != Encoding::kBytes) bytes = Utf16Bytes(Units(line), ByteOrder::kLittle);
    MemoryFilePair files(bytes);
    std::string output;
    if (encoding == Encoding::kBytes) {
      // No limits are passed, so this runs with the default block, unlike the small windows above.
      ASSERT_EQ(ConvertStream(files.in(), files.out(), pattern, with_replies, steps).result,
                StreamResult::kDone);
      output = files.written();
    } else {
      const Utf16Pattern units =
          *MakeUtf16Pattern("NewTool", "MyApp", CodePage::kUtf8, ByteOrder::kLittle);
      ASSERT_EQ(ConvertUtf16Stream(files.in(), files.out(), units, with_replies, steps).result,
                StreamResult::kDone);
      // Leaves out the mark and goes back to UTF-8, so both encodings are held against the same
      // expected text.
      output = Utf8(UnitsOfBytes(std::string_view(files.written()).substr(2), ByteOrder::kLittle));
    }
    // The line is 3 MiB, and about 6 MiB in UTF-16, so a buffer that grew to hold it would show as
    // a larger read.
    EXPECT_LE(files.files().largest_read(), kMiB);
    EXPECT_EQ(steps, expected_steps);
    // MyApp and MYAPP convert without asking, so the one question is for the first myApp.
    EXPECT_EQ(replies.questions.size(), 1u);
    // Compared as a bool, because EXPECT_EQ would print megabytes on a failure.
    EXPECT_TRUE(output == expected) << "the output differs from the whole line's";
  }
}

}  // namespace
}  // namespace zandrel
