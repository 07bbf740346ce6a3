#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/case_forms.h"
#include "engine/find_units.h"
#include "engine/substitute_text.h"
#include "engine/utf16_units.h"
#include "platform/code_page.h"
#include "platform/status.h"

namespace zandrel {

// `from` and `to` as UTF-16 units in the byte order of one text, with their case forms, computed
// once per file. Letters are the units A-Z and a-z.
class Utf16Pattern {
 public:
  using Unit = char16_t;

  Utf16Pattern() = default;

  const std::u16string& to() const { return to_; }
  const std::u16string& lower_to() const { return lower_to_; }
  const std::u16string& upper_to() const { return upper_to_; }
  const std::u16string& title_to() const { return title_to_; }
  std::size_t from_size() const { return exact_.size(); }
  bool swapped() const { return swapped_; }
  ByteOrder order() const { return order_; }
  // `from` and `to` as they were given, bytes of the code page.
  const std::string& from_bytes() const { return from_bytes_; }
  const std::string& to_bytes() const { return to_bytes_; }
  // `to` as the question's site names it: its bytes.
  std::string_view to_text() const { return to_bytes_; }
  const CodePage& code_page() const { return code_page_; }

  // Leftmost occurrence regardless of case in `text` at or after `pos`; npos when none.
  std::size_t FindAnyCase(std::u16string_view text, std::size_t pos) const {
    return any_case_.Find(text, pos);
  }
  // Leftmost occurrence spelled exactly as `from` at or after `pos`; npos when none.
  std::size_t FindExact(std::u16string_view text, std::size_t pos) const {
    return exact_.Find(text, pos);
  }
  CaseClass Classify(std::u16string_view occurrence) const {
    return ClassifyUnits(occurrence, swapped_);
  }
  // True when `occurrence` is spelled as the title form of `from`.
  bool IsTitleForm(std::u16string_view occurrence) const { return occurrence == title_from_; }
  // An occurrence as bytes of the system code page for the question and the notice: the bytes of
  // `from` with each of its letters in the case the occurrence has.
  std::string_view VariantText(std::u16string_view occurrence, std::string& buffer) const;
  // `line` as bytes of the code page for the site of a question: ASCII units as they are, other
  // characters in their bytes there ('?' for one the code page cannot spell, or an unpaired
  // surrogate), the variant at `at` as VariantText spells it; `offset` is where it lands.
  std::string_view SiteLine(std::u16string_view line, std::size_t at, std::string& buffer,
                            std::size_t& offset) const;
  // True when a cut of `text` before unit `i` falls between the two units of a surrogate pair.
  // Every unit starts a character as far as a match is concerned: `pos` itself.
  std::size_t CharStartAtOrBefore(std::u16string_view, std::size_t, std::size_t pos) const {
    return pos;
  }
  bool SplitsCharacter(std::u16string_view text, std::size_t i) const {
    if (i == 0 || i >= text.size()) return false;
    const char16_t before = StoredUnit(text[i - 1], swapped_), at = StoredUnit(text[i], swapped_);
    return before >= 0xD800 && before < 0xDC00 && at >= 0xDC00 && at < 0xE000;
  }

 private:
  friend StatusOr<Utf16Pattern> MakeUtf16Pattern(std::string_view to, std::string_view from,
                                                 CodePage code_page, ByteOrder order);

  std::u16string to_, lower_to_, upper_to_, title_from_, title_to_;
  UnitNeedle any_case_, exact_;
  bool swapped_ = false;
  ByteOrder order_ = ByteOrder::kLittle;
  CodePage code_page_ = CodePage::kUtf8;
  std::string from_bytes_, to_bytes_;
  // The letters of `from`: their places among its bytes and among its units, pairwise.
  std::vector<std::size_t> letter_bytes_, letter_units_;
};

// The pattern for text in `order` from `from` and `to`, bytes of `code_page`; a kConvert /
// kEncoding failure (without a path) when either is no text of the code page.
StatusOr<Utf16Pattern> MakeUtf16Pattern(std::string_view to, std::string_view from,
                                        CodePage code_page, ByteOrder order);

// The patterns of the forms of `pattern`'s `from` and `to` under `rule` (NameFormsOf), in its
// byte order, in the order of NameFormsOf; `pattern` alone should a form not decode (a form of
// text that decodes does).
std::vector<Utf16Pattern> FormPatterns(const Utf16Pattern& pattern, FormsRule rule);

// The pass of SubstituteText over UTF-16 units instead of bytes: the same steps, questions,
// answers, state and stops; the variant is named in the question by its bytes (see VariantText).
PassResult SubstituteUtf16(const Utf16Pattern& pattern, std::u16string_view text,
                           VariantState& state, int& steps, const PassContext& context,
                           std::u16string& out);

}  // namespace zandrel
