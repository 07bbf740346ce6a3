#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zandrel {

// The system code page, as far as the core cares: its number, and which bytes start a
// double-byte character there (a set of 256 bits, asked once per byte without a branch).
class CodePage {
 public:
  static constexpr unsigned kUtf8Number = 65001;

  // A range of lead bytes, both ends included.
  struct LeadRange {
    unsigned char first, last;
  };

  // UTF-8: no byte starts a double-byte character.
  constexpr CodePage() = default;
  // Code page `number` whose double-byte characters start with the bytes in `ranges`.
  template <std::size_t N>
  static constexpr CodePage WithLeadBytes(unsigned number, const LeadRange (&ranges)[N]) {
    CodePage code_page(number);
    for (const LeadRange& range : ranges) code_page.AddLeadBytes(range);
    return code_page;
  }
  // Code page `number` of single bytes only.
  static constexpr CodePage SingleByte(unsigned number) { return CodePage(number); }

  // UTF-8, and the Windows code page 932 (Shift-JIS: 0x81-0x9F and 0xE0-0xFC lead).
  static const CodePage kUtf8;
  static const CodePage kShiftJis;

  unsigned number() const { return number_; }
  bool is_utf8() const { return number_ == kUtf8Number; }
  // True when some byte starts a double-byte character.
  constexpr bool has_lead_bytes() const { return (lead_[0] | lead_[1] | lead_[2] | lead_[3]) != 0; }
  // True when `byte` starts a double-byte character.
  constexpr bool IsLead(unsigned char byte) const { return (lead_[byte >> 6] >> (byte & 63)) & 1; }
  // Adds the bytes of `range` to those that start a double-byte character.
  constexpr void AddLeadBytes(LeadRange range) {
    for (unsigned b = range.first; b <= range.last; ++b)
      lead_[b >> 6] |= std::uint64_t{1} << (b & 63);
  }

  friend constexpr bool operator==(const CodePage&, const CodePage&) = default;

 private:
  constexpr explicit CodePage(unsigned number) : number_(number) {}

  unsigned number_ = kUtf8Number;
  std::array<std::uint64_t, 4> lead_{};
};

inline constexpr CodePage CodePage::kUtf8{};
inline constexpr CodePage::LeadRange kShiftJisLeadRanges[] = {{0x81, 0x9F}, {0xE0, 0xFC}};
inline constexpr CodePage CodePage::kShiftJis = CodePage::WithLeadBytes(932, kShiftJisLeadRanges);

// True when `byte` starts a double-byte character in `code_page`.
constexpr bool IsLeadByte(const CodePage& code_page, unsigned char byte) {
  return code_page.IsLead(byte);
}

// True when the byte at `at` in `text` starts a character of `code_page`, given that `floor`
// (at most `at`) starts one: the run of lead bytes right before `at`, counted back no further
// than `floor`, has even length. `text` must start a character.
bool StartsCharacter(std::string_view text, std::size_t at, const CodePage& code_page,
                     std::size_t floor = 0);

// Position of the last `c` in `text`, walking character by character in `code_page`, so that the
// second byte of a double-byte character is never taken for `c`; npos when there is none.
std::size_t FindLastChar(std::string_view text, char c, const CodePage& code_page);

// True when the last character of `text` in `code_page` is the single byte `c`.
bool EndsWithChar(std::string_view text, char c, const CodePage& code_page);

}  // namespace zandrel
