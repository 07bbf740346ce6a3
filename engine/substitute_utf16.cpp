#include "engine/substitute_utf16.h"

#include <optional>

#include "engine/substitution_pass.h"
#include "platform/text_encoding.h"

namespace zandrel {
namespace {

Status EncodingFailure(std::string reason) {
  return Status(FsAction::kConvert, FsCode::kEncoding, {}, std::move(reason));
}

// The places of the ASCII letters that stand as characters of their own in `bytes`, walking
// character by character in `code_page` (a trail byte that looks like a letter is none).
std::vector<std::size_t> LetterBytes(std::string_view bytes, CodePage code_page) {
  std::vector<std::size_t> places;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (IsLeadByte(code_page, byte)) {
      // Steps over the trail byte; after a lead byte that ends the string, this merely ends the
      // loop.
      ++i;
    } else if (IsLetterValue(byte)) {
      places.push_back(i);
    }
  }
  return places;
}

std::vector<std::size_t> LetterUnits(std::u16string_view units) {
  std::vector<std::size_t> places;
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (IsLetterValue(units[i])) places.push_back(i);
  }
  return places;
}

}  // namespace

StatusOr<Utf16Pattern> MakeUtf16Pattern(std::string_view to, std::string_view from,
                                        CodePage code_page, ByteOrder order) {
  const std::optional<std::u16string> from_units = DecodeText(from, code_page);
  if (!from_units) return EncodingFailure("FROM is no text of the system code page");
  const std::optional<std::u16string> to_units = DecodeText(to, code_page);
  if (!to_units) return EncodingFailure("TO is no text of the system code page");
  Utf16Pattern pattern;
  pattern.swapped_ = IsSwapped(order);
  pattern.order_ = order;
  pattern.code_page_ = code_page;
  const bool swapped = pattern.swapped_;
  const std::u16string stored_from = StoredUnits(*from_units, swapped);
  pattern.to_ = StoredUnits(*to_units, swapped);
  pattern.lower_to_ = LowerUnits(pattern.to_, swapped);
  pattern.upper_to_ = UpperUnits(pattern.to_, swapped);
  // Title() recases ASCII letters only, so the title forms decode as `from` and `to` did.
  const auto title_from = DecodeText(Title(from, code_page), code_page);
  const auto title_to = DecodeText(Title(to, code_page), code_page);
  pattern.title_from_ = StoredUnits(title_from.value_or(*from_units), swapped);
  pattern.title_to_ = StoredUnits(title_to.value_or(*to_units), swapped);
  pattern.any_case_ = UnitNeedle(stored_from, /*any_case=*/true, swapped);
  pattern.exact_ = UnitNeedle(stored_from, /*any_case=*/false, swapped);
  pattern.from_bytes_ = std::string(from);
  pattern.to_bytes_ = std::string(to);
  pattern.letter_bytes_ = LetterBytes(from, code_page);
  pattern.letter_units_ = LetterUnits(*from_units);
  // A variant is named by the bytes of `from` with its letters recased, which needs the letters
  // among the bytes and among the units to be the same, in the same order.
  bool letters_agree = pattern.letter_bytes_.size() == pattern.letter_units_.size();
  for (std::size_t i = 0; letters_agree && i < pattern.letter_bytes_.size(); ++i) {
    letters_agree = static_cast<unsigned char>(from[pattern.letter_bytes_[i]]) ==
                    (*from_units)[pattern.letter_units_[i]];
  }
  if (!letters_agree) return EncodingFailure("FROM's letters do not survive its decoding");
  return pattern;
}

std::string_view Utf16Pattern::VariantText(std::u16string_view occurrence,
                                           std::string& buffer) const {
  buffer = from_bytes_;
  for (std::size_t i = 0; i < letter_bytes_.size(); ++i) {
    // With that from, an occurrence ending in 'B' gives 83 41 42. The other bytes can stay, as a
    // match differs from from only in the case of letters.
    buffer[letter_bytes_[i]] =
        static_cast<char>(StoredUnit(occurrence[letter_units_[i]], swapped_));
  }
  return buffer;
}

std::string_view Utf16Pattern::SiteLine(std::u16string_view line, std::size_t at,
                                        std::string& buffer, std::size_t& offset) const {
  buffer.clear();
  offset = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (i == at) {
      offset = buffer.size();
      std::string variant;
      buffer.append(VariantText(line.substr(at, from_size()), variant));
      // The loop's own increment adds the last step: a match of 3 units at 5 sets i to 7, and the
      // walk resumes at 8. This needs a from of at least one unit.
      i += from_size() - 1;
      continue;
    }
    const char32_t unit = StoredUnit(line[i], swapped_);
    if (unit < 0x80) {
      buffer += static_cast<char>(unit);
      continue;
    }
    char32_t code = unit;
    const std::size_t first = i;
    // A high surrogate right before the variant is not joined to the variant's first unit, or the
    // walk would step past `at` and never set offset.
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < line.size() && i + 1 != at) {
      const char32_t low = StoredUnit(line[i + 1], swapped_);
      if (low >= 0xDC00 && low < 0xE000) {
        // For example, D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        code = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    if (!code_page_.is_utf8()) {
      // The character's own bytes in the code page, where it has them.
      std::u16string character;
      // Starts at first because i has already moved on to the low half of a joined pair; such a
      // pair yields one '?' at most.
      for (std::size_t k = first; k <= i; ++k) character += StoredUnit(line[k], swapped_);
      const std::optional<std::string> bytes = EncodeText(character, code_page_);
      buffer += bytes ? *bytes : std::string("?");
    } else if (code >= 0xD800 && code < 0xE000) {
      buffer += '?';
    } else {
      AppendUtf8(code, buffer);
    }
  }
  return buffer;
}

PassResult SubstituteUtf16(const Utf16Pattern& pattern, std::u16string_view text,
                           VariantState& state, int& steps, const PassContext& context,
                           std::u16string& out) {
  // What is appended to out is in the byte order of text, both the parts kept and the
  // replacements.
  return pass_detail::RunPass(pattern, text, state, steps, context, out);
}

}  // namespace zandrel
