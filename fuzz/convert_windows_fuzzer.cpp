// Fuzz target for the windowed conversion of lines longer than a block (ConvertStream and
// ConvertUtf16Stream with small StreamLimits), against the conversion of whole lines.
//
// Input: an options byte, a limits byte, a flush byte, then `from`, `to` and the scripted answers,
// each as a length byte and its bytes; the rest is the text, over a small alphabet.
//   options bits 0-1: 1 UTF-16LE, 2 UTF-16BE, else bytes
//   options bit 2: the folder-mode question; bit 3: the dialogs want sites (lines counted)
//   options bits 4-6: the size of each read, 1 to 7 bytes (0: as much as asked)
//   limits: a block of 1 to 32 bytes (bits 0-4), a site context of 0 to 7 units (bits 5-7)
//   flush: converted bytes held before they are written, 1 to 256
//
// Properties, each checked below:
//   - no sanitizer report, whatever the bytes;
//   - the same stop, step count, questions and notices in the same order as whole lines;
//   - after a full conversion the same output; after a stop, the whole lines' output first;
//   - each site shown is a cut of the whole line's site, on the same line, with the variant at
//     the same place.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/convert_stream.h"
#include "engine/convert_utf16_stream.h"
#include "fuzz/fuzz_input.h"
#include "platform/testing/memory_file_system.h"
#include "platform/testing/scripted_dialogs.h"
#include "platform/text_encoding.h"

namespace zandrel::fuzz {
namespace {

// Records every question and notice in order, and each site.
class RecordingDialogs final : public ScriptedDialogs {
 public:
  RecordingDialogs(std::deque<int> answers, bool wants_sites)
      : ScriptedDialogs(std::move(answers)), wants_sites_(wants_sites) {}
  bool WantsVariantSites() const override { return wants_sites_; }
  void ShowVariantSite(const VariantSite& site) override {
    sites.push_back({site.line_number, std::string(site.line), site.offset});
  }
  std::optional<PromptChoice> VariantPrompt(std::string_view question) override {
    events.push_back("question: " + std::string(question));
    return ScriptedDialogs::VariantPrompt(question);
  }
  void Notice(std::string_view text) override { events.push_back("notice: " + std::string(text)); }

  struct Site {
    long line_number;
    std::string line;
    std::size_t offset;
  };
  std::vector<Site> sites;
  std::vector<std::string> events;

 private:
  bool wants_sites_;
};

int DecodeAnswer(std::uint8_t byte) {
  static constexpr int kAnswers[] = {1, 6, 7, 2, 6, 7, -1, 6};
  return kAnswers[byte % 8];
}

// Letters in both cases, a blank, a line end now and then, a Japanese character and one outside
// the BMP, as UTF-8.
std::string Alphabet(std::string_view bytes) {
  static const std::string_view kAlphabet[] = {"a",
                                               "A",
                                               "b",
                                               "B",
                                               "a",
                                               "A",
                                               " ",
                                               "a",
                                               "A",
                                               "b",
                                               "B",
                                               "\n",
                                               "\xE3\x81\x82",
                                               "\xF0\x9F\x98\x80",
                                               "\r",
                                               "b"};
  std::string out;
  for (char c : bytes) out += kAlphabet[static_cast<unsigned char>(c) % std::size(kAlphabet)];
  return out;
}

struct Run {
  StreamResult result = StreamResult::kDone;
  std::string out;
  int steps = 0;
  std::vector<std::string> events;
  std::vector<RecordingDialogs::Site> sites;
};

std::string Utf16(std::string_view utf8, ByteOrder order) {
  std::string bytes;
  auto put = [&](char16_t unit) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    bytes += order == ByteOrder::kLittle ? low : high;
    bytes += order == ByteOrder::kLittle ? high : low;
  };
  put(0xFEFF);
  const std::u16string units = DecodeUtf8(utf8).value();
  for (char16_t unit : units) put(unit);
  return bytes;
}

void RunTarget(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::uint8_t options = input.Byte();
  const std::uint8_t limits_byte = input.Byte();
  const std::uint8_t flush_byte = input.Byte();
  const int encoding = options & 3;
  const bool utf16 = encoding == 1 || encoding == 2;
  const ByteOrder order = encoding == 2 ? ByteOrder::kBig : ByteOrder::kLittle;
  const bool folder = options & 4;
  const bool wants_sites = options & 8;
  const std::size_t piece = (options >> 4) & 7;
  const StreamLimits limits{.block = 1 + (limits_byte & 31u),
                            .site_context = static_cast<std::size_t>(limits_byte >> 5),
                            .flush_at = 1 + static_cast<std::size_t>(flush_byte)};
  const std::string from = Alphabet(input.Field());
  const std::string to = Alphabet(input.Field());
  std::deque<int> answers;
  for (char c : input.Field()) answers.push_back(DecodeAnswer(static_cast<std::uint8_t>(c)));
  const std::string text = Alphabet(input.Rest());
  // Every caller refuses an empty `from` before any pass runs.
  if (from.empty()) return;
  const std::string file = utf16 ? Utf16(text, order) : text;

  auto convert = [&](const StreamLimits& chosen, std::size_t reads) {
    Run run;
    RecordingDialogs dialogs(answers, wants_sites);
    PassContext context(dialogs, folder ? Question::kFolderFile : Question::kSingleFile,
                        "/src/app.rc");
    context.file_path = "/src/app.rc";
    MemoryFilePair files(file, {.read_pieces = {reads}});
    if (utf16) {
      const StatusOr<Utf16Pattern> pattern = MakeUtf16Pattern(to, from, CodePage::kUtf8, order);
      ZANDREL_FUZZ_CHECK(pattern.ok(), "the alphabet makes a UTF-16 pattern");
      run.result =
          ConvertUtf16Stream(files.in(), files.out(), *pattern, context, run.steps, chosen).result;
    } else {
      run.result =
          ConvertStream(files.in(), files.out(), Pattern(to, from), context, run.steps, chosen)
              .result;
    }
    run.out = files.written();
    run.events = dialogs.events;
    run.sites = dialogs.sites;
    return run;
  };
  const Run whole = convert(StreamLimits{}, 0);
  const Run windowed = convert(limits, piece);

  ZANDREL_FUZZ_CHECK(windowed.result == whole.result, "windows stop as whole lines do");
  ZANDREL_FUZZ_CHECK(windowed.steps == whole.steps, "windows count the steps of whole lines");
  ZANDREL_FUZZ_CHECK(windowed.events == whole.events,
                     "windows ask and notify as whole lines do, in the same order");
  if (whole.result == StreamResult::kDone) {
    ZANDREL_FUZZ_CHECK(windowed.out == whole.out, "windows convert to the bytes of whole lines");
  } else {
    ZANDREL_FUZZ_CHECK(windowed.out.compare(0, whole.out.size(), whole.out) == 0,
                       "after a stop, windows have written the whole lines before it");
  }
  ZANDREL_FUZZ_CHECK(windowed.sites.size() == whole.sites.size(), "one site per question");
  for (std::size_t i = 0; i < whole.sites.size(); ++i) {
    const auto& cut = windowed.sites[i];
    const auto& line = whole.sites[i];
    ZANDREL_FUZZ_CHECK(cut.line_number == line.line_number, "a site names its line");
    ZANDREL_FUZZ_CHECK(
        cut.offset <= line.offset &&
            line.line.compare(line.offset - cut.offset, cut.line.size(), cut.line) == 0,
        "a site is a cut of the whole line's, its variant in place");
  }
}

}  // namespace
}  // namespace zandrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zandrel::fuzz::RunTarget(data, size);
  return 0;
}
