// Fuzz target for the UTF-16 conversion (ConvertUtf16Stream and SubstituteUtf16).
//
// Input: an options byte, then `from`, `to` and the scripted answers, each as a length byte and
// its bytes; the rest is the text.
//   bit 0: big-endian text (else little-endian)
//   bit 1: `from`, `to` and the text are made of a small alphabet of characters (valid UTF-16);
//          else `from` and `to` are taken as UTF-8 and the rest as the raw bytes after the mark
//   bit 2: the folder-mode question
//   bits 3-5: the size of each read, 1 to 7 bytes (0: as much as asked)
//
// Properties, each checked below:
//   - no sanitizer report, whatever the bytes;
//   - the byte-order mark comes back first, an odd last byte last;
//   - units with no case-insensitive occurrence of `from` come back byte for byte, with no step,
//     no question and no notice (or the text is unsound and nothing is claimed);
//   - in the alphabet mode, the conversion equals the byte conversion of the text's UTF-8: the
//     same stop, output, step count, questions and notices.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>

#include "engine/convert_stream.h"
#include "engine/convert_utf16_stream.h"
#include "fuzz/fuzz_input.h"
#include "platform/testing/memory_file_system.h"
#include "platform/testing/scripted_dialogs.h"
#include "platform/text_encoding.h"

namespace zandrel::fuzz {
namespace {

int DecodeAnswer(std::uint8_t byte) {
  static constexpr int kAnswers[] = {1, 6, 7, 2, 6, 7, -1, 0};
  return kAnswers[byte % 8];
}

// Letters in both cases, line ends, a Japanese character and one outside the BMP.
std::u16string Alphabet(std::string_view bytes) {
  static const std::u16string_view kAlphabet[] = {u"a",  u"A",  u"b", u"B",  u"a", u"A",
                                                  u"\n", u"\r", u" ", u"あ", u"😀"};
  std::u16string out;
  for (char c : bytes) out += kAlphabet[static_cast<unsigned char>(c) % std::size(kAlphabet)];
  return out;
}

std::string StoredBytes(std::u16string_view units, ByteOrder order) {
  std::string bytes;
  for (char16_t unit : units) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    bytes += order == ByteOrder::kLittle ? low : high;
    bytes += order == ByteOrder::kLittle ? high : low;
  }
  return bytes;
}

std::u16string UnitsOf(std::string_view bytes, ByteOrder order) {
  std::u16string units;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    units += static_cast<char16_t>(order == ByteOrder::kLittle ? (b << 8 | a) : (a << 8 | b));
  }
  return units;
}

char16_t UpperValue(char16_t u) { return u >= u'a' && u <= u'z' ? u - 0x20 : u; }

bool HoldsAnyCase(std::u16string_view text, std::u16string_view from) {
  for (std::size_t i = 0; i + from.size() <= text.size(); ++i) {
    bool equal = true;
    for (std::size_t j = 0; equal && j < from.size(); ++j) {
      equal = UpperValue(text[i + j]) == UpperValue(from[j]);
    }
    if (equal) return true;
  }
  return false;
}

struct Run {
  StreamResult result = StreamResult::kDone;
  std::string out;
  int steps = 0;
  std::vector<std::string> questions, notices;
};

void RunTarget(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::uint8_t options = input.Byte();
  const ByteOrder order = options & 1 ? ByteOrder::kBig : ByteOrder::kLittle;
  const bool alphabet = options & 2;
  const bool folder = options & 4;
  const std::size_t piece = (options >> 3) & 7;
  std::string from(input.Field()), to(input.Field());
  std::deque<int> answers;
  for (char c : input.Field()) answers.push_back(DecodeAnswer(static_cast<std::uint8_t>(c)));
  const std::string_view rest = input.Rest();

  std::string text_bytes;  // after the mark
  std::u16string text_units;
  if (alphabet) {
    from = EncodeUtf8(Alphabet(from)).value_or("");
    to = EncodeUtf8(Alphabet(to)).value_or("");
    text_units = Alphabet(rest);
    text_bytes = StoredBytes(text_units, order);
  } else {
    text_bytes = std::string(rest);
    text_units = UnitsOf(text_bytes, order);
  }
  // Every caller refuses an empty `from` before any pass runs.
  if (from.empty()) return;
  const StatusOr<Utf16Pattern> pattern = MakeUtf16Pattern(to, from, CodePage::kUtf8, order);
  if (!pattern) return;
  const std::string mark = StoredBytes(u"\uFEFF", order);
  const std::string file = mark + text_bytes;

  Run units;
  {
    ScriptedDialogs dialogs(answers);
    const PassContext context(dialogs, folder ? Question::kFolderFile : Question::kSingleFile,
                              "/src/app.rc");
    MemoryFilePair files(file, {.read_pieces = {piece}});
    units.result =
        ConvertUtf16Stream(files.in(), files.out(), *pattern, context, units.steps).result;
    units.out = files.written();
    units.questions = dialogs.questions;
    units.notices = dialogs.notices;
  }
  if (units.result == StreamResult::kUnsound) return;
  ZANDREL_FUZZ_CHECK(units.result == StreamResult::kDone ||
                         units.result == StreamResult::kCancelled ||
                         units.result == StreamResult::kAborted,
                     "the conversion ends as the pass does");
  ZANDREL_FUZZ_CHECK(std::string_view(units.out).substr(0, 2) == mark,
                     "the byte-order mark comes back first");
  if (units.result == StreamResult::kDone) {
    ZANDREL_FUZZ_CHECK(units.out.size() % 2 == file.size() % 2, "an odd last byte stays odd");
    if (file.size() % 2 == 1) {
      ZANDREL_FUZZ_CHECK(units.out.back() == file.back(), "the odd last byte comes back last");
    }
    const std::u16string from_units = DecodeUtf8(from).value();
    if (!HoldsAnyCase(text_units, from_units)) {
      ZANDREL_FUZZ_CHECK(units.out == file, "text without an occurrence comes back unchanged");
      ZANDREL_FUZZ_CHECK(units.steps == 0 && units.questions.empty() && units.notices.empty(),
                         "text without an occurrence counts, asks and shows nothing");
    }
  }
  if (!alphabet) return;

  Run bytes;
  {
    ScriptedDialogs dialogs(answers);
    const PassContext context(dialogs, folder ? Question::kFolderFile : Question::kSingleFile,
                              "/src/app.rc");
    const std::string utf8 = EncodeUtf8(text_units).value();
    MemoryFilePair files(utf8);
    bytes.result =
        ConvertStream(files.in(), files.out(), Pattern(to, from), context, bytes.steps).result;
    bytes.out = files.written();
    bytes.questions = dialogs.questions;
    bytes.notices = dialogs.notices;
  }
  ZANDREL_FUZZ_CHECK(units.result == bytes.result, "the UTF-16 conversion stops as bytes do");
  const std::optional<std::string> decoded =
      EncodeUtf8(UnitsOf(std::string_view(units.out).substr(2), order));
  ZANDREL_FUZZ_CHECK(decoded && *decoded == bytes.out,
                     "the UTF-16 output is the byte output in UTF-16");
  ZANDREL_FUZZ_CHECK(units.steps == bytes.steps, "the step counts are those of bytes");
  ZANDREL_FUZZ_CHECK(units.questions == bytes.questions, "the questions are those of bytes");
  ZANDREL_FUZZ_CHECK(units.notices == bytes.notices, "the notices are those of bytes");
}

}  // namespace
}  // namespace zandrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zandrel::fuzz::RunTarget(data, size);
  return 0;
}
