/*
 * Builds the byte pattern that a substitution pass searches for, and recodes text when a question
 * must show it in another code page. The Make functions decode FROM and TO to UTF-16 and encode
 * them for the target, so a search compares bytes of the text's own code page. SubstituteText
 * hands such a pattern to the shared pass, while ShownText and SiteLine go the opposite way, back
 * to the code page the dialogs use.
 */
#include "engine/substitute_text.h"

#include "engine/find_bytes.h"
#include "engine/substitution_pass.h"
#include "platform/text_encoding.h"

namespace zandrel {

Pattern::Pattern(std::string_view to, std::string_view from, const CodePage& code_page)
    : from_(from),
      to_(to),
      upper_from_(Upper(from, code_page)),
      lower_to_(Lower(to, code_page)),
      upper_to_(Upper(to, code_page)),
      has_letters_(HasLetter(from, code_page)),
      chars_(code_page.has_lead_bytes()),
      code_page_(code_page) {}

// With lead bytes the search must know where characters start: in code page 932 the bytes 83 5C
// are one character, and a plain byte search for a backslash (5C) would hit its second half.
std::size_t Pattern::FindAnyCase(std::string_view text, std::size_t pos) const {
  // Without a letter, every case form is the same bytes.
  if (chars_) {
    return has_letters_ ? zandrel::FindAnyCase(text, upper_from_, pos, code_page_)
                        : FindBytes(text, from_, pos, code_page_);
  }
  return has_letters_ ? zandrel::FindAnyCase(text, upper_from_, pos) : FindBytes(text, from_, pos);
}

std::size_t Pattern::FindExact(std::string_view text, std::size_t pos) const {
  return chars_ ? FindBytes(text, from_, pos, code_page_) : FindBytes(text, from_, pos);
}

namespace {

// `text` of `code_page` in `shown`, '?' for a character `shown` cannot spell and without a
// byte-order mark; nullopt when `text` is no text of `code_page`.
std::optional<std::string> Recoded(std::string_view text, const CodePage& code_page,
                                   const CodePage& shown) {
  std::optional<std::u16string> units = DecodeText(text, code_page);
  if (!units) return std::nullopt;
  // Drops U+FEFF wherever it stands, not just at the start.
  std::erase(*units, u'\uFEFF');
  if (std::optional<std::string> bytes = EncodeText(*units, shown)) return bytes;
  std::string out;
  for (std::size_t i = 0; i < units->size(); ++i) {
    const char16_t unit = (*units)[i];
    // A surrogate pair is encoded as one piece, so a character outside the BMP that cannot be
    // spelled gives one '?' rather than two.
    const std::size_t n = unit >= 0xD800 && unit < 0xDC00 && i + 1 < units->size() ? 2 : 1;
    const std::optional<std::string> bytes = EncodeText(units->substr(i, n), shown);
    out += bytes ? *bytes : std::string("?");
    i += n - 1;
  }
  return out;
}

}  // namespace

// Needs `shown_` set, which VariantText checks first. The result may point into `buffer`, so it is
// valid only while that stays unchanged.
std::string_view Pattern::ShownText(std::string_view text, std::string& buffer) const {
  std::optional<std::string> shown = Recoded(text, code_page_, *shown_);
  if (!shown) return text;
  buffer = std::move(*shown);
  return buffer;
}

std::string_view Pattern::SiteLine(std::string_view line, std::size_t at, std::string& buffer,
                                   std::size_t& offset) const {
  offset = at;
  if (shown_ == nullptr) return line;
  // The prefix is recoded alone to measure its new length: after one three-byte UTF-8 character
  // shown as '?', `at` 3 becomes offset 1. If either recoding fails, line and offset both stay as
  // they were, so they still match.
  const std::optional<std::string> before = Recoded(line.substr(0, at), code_page_, *shown_);
  std::optional<std::string> shown = Recoded(line, code_page_, *shown_);
  if (!before || !shown) return line;
  offset = before->size();
  buffer = std::move(*shown);
  return buffer;
}

StatusOr<Pattern> MakeUtf8Pattern(std::string_view to, std::string_view from,
                                  const CodePage& code_page) {
  return MakeCodePagePattern(to, from, code_page, CodePage::kUtf8);
}

StatusOr<Pattern> MakeCodePagePattern(std::string_view to, std::string_view from,
                                      const CodePage& system, const CodePage& target) {
  // `text` in `target`, or why it cannot be.
  auto in_target = [&](std::string_view text, std::string_view name) -> StatusOr<std::string> {
    const std::optional<std::u16string> units = DecodeText(text, system);
    if (!units) {
      return Status(FsAction::kConvert, FsCode::kEncoding, {},
                    std::string(name) + " is no text of the system code page");
    }
    // Unlike Recoded, this puts in no '?', because a changed pattern would match or write
    // different text.
    std::optional<std::string> bytes = EncodeText(*units, target);
    if (!bytes) {
      return Status(
          FsAction::kConvert, FsCode::kEncoding, {},
          std::string(name) + " has no spelling in code page " + std::to_string(target.number()));
    }
    return std::move(*bytes);
  };
  StatusOr<std::string> target_from = in_target(from, "FROM");
  if (!target_from) return target_from.status();
  StatusOr<std::string> target_to = in_target(to, "TO");
  if (!target_to) return target_to.status();
  Pattern pattern(*target_to, *target_from, target);
  // With equal code pages `shown_` stays null, and questions use the bytes directly.
  if (target.number() != system.number()) pattern.ShowIn(system);
  return pattern;
}

PassResult SubstituteText(const Pattern& pattern, std::string_view text, VariantState& state,
                          int& steps, const PassContext& context, std::string& out) {
  return pass_detail::RunPass(pattern, text, state, steps, context, out);
}

}  // namespace zandrel
