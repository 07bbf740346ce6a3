#include "engine/file_encoding.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "platform/text_encoding.h"

namespace zandrel {

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// The position of the first byte past 0x7F in `bytes` from `at`, 8 bytes at a time; the size
// when there is none.
std::size_t SkipAscii(std::string_view bytes, std::size_t at) {
  const char* data = bytes.data();
  const std::size_t size = bytes.size();
  while (at + 32 <= size) {
    std::uint64_t w[4];
    std::memcpy(w, data + at, sizeof w);
    if (((w[0] | w[1] | w[2] | w[3]) & kHighBits) != 0) break;
    at += 32;
  }
  while (at + 8 <= size) {
    std::uint64_t w;
    std::memcpy(&w, data + at, sizeof w);
    if ((w & kHighBits) != 0) break;
    at += 8;
  }
  while (at < size && static_cast<unsigned char>(data[at]) < 0x80) ++at;
  return at;
}

constexpr bool IsShiftJisLead(unsigned b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
constexpr bool IsShiftJisSingle(unsigned b) { return b < 0x80 || (b >= 0xA1 && b <= 0xDF); }

// Per byte, in code page 932: bit 0 when it may start a character (one of its own, or a lead
// byte), bit 1 when it is a lead byte, bit 2 when it may follow one.
constexpr std::array<unsigned char, 256> kShiftJisClasses = [] {
  std::array<unsigned char, 256> table{};
  for (unsigned b = 0; b < 256; ++b) {
    const bool lead = IsShiftJisLead(b);
    table[b] = static_cast<unsigned char>((IsShiftJisSingle(b) || lead ? 1 : 0) | (lead ? 2 : 0) |
                                          (b >= 0x40 && b <= 0xFC && b != 0x7F ? 4 : 0));
  }
  return table;
}();

// Per byte, for UTF-8: bits 0-2 the kind of continuation byte it is (80-8F, 90-9F, A0-BF; none
// for any other byte), bits 3-5 the continuation bytes a sequence it starts wants (0 for ASCII,
// 7 for a byte that starts none), bits 6-8 the kinds the byte after it may be.
constexpr unsigned kAnyContinuation = 7;
constexpr std::array<unsigned short, 256> kUtf8Classes = [] {
  std::array<unsigned short, 256> table{};
  for (unsigned b = 0; b < 256; ++b) {
    unsigned kind = b >= 0x80 && b <= 0x8F   ? 1
                    : b >= 0x90 && b <= 0x9F ? 2
                    : b >= 0xA0 && b <= 0xBF ? 4
                                             : 0;
    unsigned need = b < 0x80 ? 0 : b < 0xC2 ? 7 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : b < 0xF5 ? 3 : 7;
    unsigned next = kAnyContinuation;
    if (b == 0xE0) next = 4;      // A0-BF: no overlong form
    if (b == 0xED) next = 1 | 2;  // 80-9F: no surrogate
    if (b == 0xF0) next = 2 | 4;  // 90-BF: no overlong form
    if (b == 0xF4) next = 1;      // 80-8F: nothing past U+10FFFF
    table[b] = static_cast<unsigned short>(kind | need << 3 | next << 6);
  }
  return table;
}();

// True when the 64 bytes at `p` are ASCII.
bool AllAscii64(const unsigned char* p) {
  std::uint64_t w[8];
  std::memcpy(w, p, sizeof w);
  return ((w[0] | w[1] | w[2] | w[3] | w[4] | w[5] | w[6] | w[7]) & kHighBits) == 0;
}

std::string NameOf(const FileEncoding& encoding) {
  switch (encoding.kind) {
    case FileEncoding::Kind::kUtf8:
      return "UTF-8";
    case FileEncoding::Kind::kUtf16Little:
    case FileEncoding::Kind::kUtf16Big:
      return "UTF-16";
    case FileEncoding::Kind::kUtf32Little:
      return "UTF-32";
    case FileEncoding::Kind::kLegacy:
      break;
  }
  const unsigned number = encoding.code_page.number();
  if (number == 932) return "Shift-JIS";
  if (number == CodePage::kUtf8Number) return "bytes";  // not UTF-8, and no other code page named
  return "code page " + std::to_string(number);
}

}  // namespace

void TextScan::Feed(std::string_view bytes) {
  if (!high_) {
    const std::size_t first = SkipAscii(bytes, 0);
    if (first == bytes.size()) return;
    high_ = true;
  }
  if (utf8_ok_) FeedUtf8(bytes);
  if (sjis_ok_) FeedShiftJis(bytes);
}

// Both checks go byte by byte with the state of the character in hand carried from one byte to
// the next without a branch, so that the bytes' classes are looked up ahead; runs of 64 ASCII
// bytes between characters are passed at once.
void TextScan::FeedUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  unsigned need = utf8_need_, next = utf8_next_, bad = 0, multi = 0;
  for (std::size_t at = 0; at < size && bad == 0;) {
    if (need == 0 && at + 64 <= size && AllAscii64(p + at)) {
      at += 64;
      continue;
    }
    const std::size_t stop = std::min(at + 64, size);
    for (; at < stop; ++at) {
      const unsigned c = kUtf8Classes[p[at]];
      const unsigned wanted = c >> 3 & 7;
      if (need != 0) {
        bad |= static_cast<unsigned>((c & next) == 0);
        --need;
        next = kAnyContinuation;
      } else {
        bad |= static_cast<unsigned>(wanted == 7);
        multi |= wanted;
        need = wanted & 3;
        next = c >> 6;
      }
    }
  }
  utf8_need_ = need;
  utf8_next_ = next;
  if (multi != 0) utf8_multi_ = true;
  if (bad != 0) utf8_ok_ = false;
}

void TextScan::FeedShiftJis(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  unsigned lead = sjis_lead_, bad = 0, two = 0;
  for (std::size_t at = 0; at < size && bad == 0;) {
    if (lead == 0 && at + 64 <= size && AllAscii64(p + at)) {
      at += 64;
      continue;
    }
    const std::size_t stop = std::min(at + 64, size);
    for (; at < stop; ++at) {
      const unsigned c = kShiftJisClasses[p[at]];
      // After a lead byte a trail byte, else the start of a character.
      bad |= lead != 0 ? (~c >> 2 & 1) : (~c & 1);
      two |= lead;
      lead = lead != 0 ? 0 : c >> 1 & 1;
    }
  }
  sjis_lead_ = lead;
  if (two != 0) sjis_double_ = true;
  if (bad != 0) sjis_ok_ = false;
}

std::optional<LegacyText> ParseLegacyText(std::string_view text) {
  if (text == "bytes") return LegacyText{LegacyText::Rule::kBytes, {}};
  unsigned number = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, number);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  if (number == 1200 || number == 1201 || number == 12000 || number == 12001) return std::nullopt;
  const std::optional<CodePage> code_page = CodePageOfNumber(number);
  if (!code_page) return std::nullopt;
  return LegacyText::Named(*code_page);
}

LegacyText::Rule RuleOn(const LegacyText& legacy, const CodePage& system) {
  if (legacy.rule != LegacyText::Rule::kDefault) return legacy.rule;
  return system.is_utf8() ? LegacyText::Rule::kShiftJisWhenValid : LegacyText::Rule::kSystem;
}

bool TextScan::Settled(LegacyText::Rule rule) const {
  if (utf8_ok_) return false;
  return rule != LegacyText::Rule::kShiftJisWhenValid || !sjis_ok_;
}

FileEncoding DecideEncoding(const TextScan& scan, const LegacyText& legacy,
                            const CodePage& system) {
  FileEncoding encoding;
  encoding.ascii = !scan.has_high();
  if (scan.IsUtf8()) {
    encoding.kind = FileEncoding::Kind::kUtf8;
    encoding.code_page = CodePage::kUtf8;
    encoding.as_typed = system.is_utf8();
    return encoding;
  }
  encoding.kind = FileEncoding::Kind::kLegacy;
  switch (RuleOn(legacy, system)) {
    case LegacyText::Rule::kDefault:  // not returned by RuleOn
    case LegacyText::Rule::kSystem:
      encoding.code_page = system;
      break;
    case LegacyText::Rule::kShiftJisWhenValid:
      encoding.code_page = scan.IsShiftJis() ? CodePage::kShiftJis : system;
      break;
    case LegacyText::Rule::kNamed:
      encoding.code_page = legacy.named;
      break;
    case LegacyText::Rule::kBytes:
      encoding.code_page = CodePage::kUtf8;  // no lead bytes
      encoding.as_typed = true;
      return encoding;
  }
  encoding.as_typed = encoding.code_page.number() == system.number();
  return encoding;
}

void EncodingTally::Add(const FileEncoding& encoding) {
  if (encoding.ascii && encoding.kind == FileEncoding::Kind::kLegacy) return;
  if (encoding.kind == FileEncoding::Kind::kUtf32Little) return;  // copied, with a remark
  std::string name = NameOf(encoding);
  for (auto& [known, count] : entries_) {
    if (known == name) {
      ++count;
      return;
    }
  }
  entries_.emplace_back(std::move(name), 1);
}

void EncodingTally::Add(const EncodingTally& other) {
  for (const std::pair<std::string, int>& theirs : other.entries_) {
    auto known = std::find_if(entries_.begin(), entries_.end(),
                              [&theirs](const auto& entry) { return entry.first == theirs.first; });
    if (known == entries_.end()) {
      entries_.push_back(theirs);
    } else {
      known->second += theirs.second;
    }
  }
}

std::vector<std::pair<std::string, int>> EncodingTally::Counts() const {
  std::vector<std::pair<std::string, int>> counts = entries_;
  std::stable_sort(counts.begin(), counts.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  return counts;
}

}  // namespace zandrel
