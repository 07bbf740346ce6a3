// Fuzz target for ConvertName.
//
// Input: an options byte, then `from`, `to` and what the result area holds before the call, each
// as a length byte and its bytes; the rest is the name.
//   bit 0: `from`, `to` and the name use a small alphabet
//
// Properties, each checked below:
//   - no sanitizer report, whatever the bytes; the result is 0 or -1; nothing is ever asked;
//   - a name with no case-insensitive occurrence of `from` comes back unchanged with 0;
//   - with `from` holding no letter the result is the plain replacement of each occurrence by `to`;
//   - in general the result is the plain left-to-right replacement (each occurrence by `to` in its
//     case form) when the mixed-case variants met are all one spelling; otherwise -1, the result
//     area is untouched and exactly one notice was shown, naming the second spelling met;
//   - 0 comes with no notice, -1 with exactly one;
//   - all of this after an earlier call on another name: nothing carries over between calls.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/convert_name.h"
#include "engine/messages.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/reference_replace.h"
#include "platform/testing/scripted_dialogs.h"

namespace zandrel::fuzz {
namespace {

void Run(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::uint8_t options = input.Byte();
  std::string from(input.Field());
  std::string to(input.Field());
  const std::string before(input.Field());
  std::string text(input.Rest());
  if (options & 1) {
    from = Narrow(from);
    to = Narrow(to);
    text = Narrow(text);
  }
  // Every caller refuses an empty `from` before any name is converted.
  if (from.empty()) return;

  // A call on another name first (the name with every letter's case swapped, which meets other
  // variants): whatever it remembered must not reach the checked call.
  std::string swapped = text;
  for (char& c : swapped) c = IsLowerLetter(c) ? ToUpper(c) : ToLower(c);
  ScriptedDialogs earlier_dialogs;
  std::string earlier_result;
  ConvertName(earlier_dialogs, swapped, to, from, earlier_result);

  ScriptedDialogs dialogs;
  std::string result = before;
  const int status = ConvertName(dialogs, text, to, from, result);
  ZANDREL_FUZZ_CHECK(status == 0 || status == -1, "the result is 0 or -1");
  ZANDREL_FUZZ_CHECK(dialogs.questions.empty(), "a name conversion never asks");
  ZANDREL_FUZZ_CHECK(dialogs.notices.size() == (status == 0 ? 0u : 1u),
                     "0 comes with no notice, -1 with exactly one");

  if (FindNoCase(text, from, 0) == std::string_view::npos) {
    ZANDREL_FUZZ_CHECK(status == 0 && result == text,
                       "a name without an occurrence comes back unchanged");
  }
  const PlainReplacement plain = ReplacePlainly(text, from, to);
  if (!HoldsLetter(from)) {
    ZANDREL_FUZZ_CHECK(status == 0 && result == plain.text,
                       "a `from` without letters gives the plain replacement");
  }

  // The first spelling of a variant after the first one met.
  const std::string* second_variant = nullptr;
  for (const std::string& variant : plain.variants) {
    if (variant != plain.variants.front()) {
      second_variant = &variant;
      break;
    }
  }
  if (second_variant == nullptr) {
    ZANDREL_FUZZ_CHECK(status == 0, "a name with one variant spelling at most is converted");
    ZANDREL_FUZZ_CHECK(result == plain.text, "the converted name is the plain replacement");
  } else {
    ZANDREL_FUZZ_CHECK(status == -1, "a name with two variant spellings is refused");
    ZANDREL_FUZZ_CHECK(result == before, "after -1 the result area is untouched");
    ZANDREL_FUZZ_CHECK(
        dialogs.notices.size() == 1 &&
            dialogs.notices[0] == FillIn(engine_text::kAbortNotice, {*second_variant}),
        "the notice names the second variant spelling");
  }
}

}  // namespace
}  // namespace zandrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zandrel::fuzz::Run(data, size);
  return 0;
}
