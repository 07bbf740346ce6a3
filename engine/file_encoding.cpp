#include "engine/file_encoding.h"

#include <algorithm>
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

bool IsShiftJisLead(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
bool IsShiftJisTrail(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }
bool IsShiftJisSingle(unsigned char b) { return b < 0x80 || (b >= 0xA1 && b <= 0xDF); }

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
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (utf8_need_ == 0 && !sjis_lead_) {
      at = SkipAscii(bytes, at);
      if (at == bytes.size()) break;
      high_ = true;
    }
    at = FeedSlow(bytes, at);
  }
}

std::size_t TextScan::FeedSlow(std::string_view bytes, std::size_t at) {
  do {
    const auto b = static_cast<unsigned char>(bytes[at++]);
    if (b >= 0x80) high_ = true;
    if (utf8_ok_) {
      if (utf8_need_ > 0) {
        if (b < utf8_low_ || b > utf8_high_) {
          utf8_ok_ = false;
        } else {
          --utf8_need_;
          utf8_low_ = 0x80;
          utf8_high_ = 0xBF;
        }
      } else if (b >= 0x80) {
        utf8_multi_ = true;
        utf8_low_ = 0x80;
        utf8_high_ = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
          utf8_need_ = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
          utf8_need_ = 2;
          if (b == 0xE0) utf8_low_ = 0xA0;   // no overlong form
          if (b == 0xED) utf8_high_ = 0x9F;  // no surrogate
        } else if (b >= 0xF0 && b <= 0xF4) {
          utf8_need_ = 3;
          if (b == 0xF0) utf8_low_ = 0x90;   // no overlong form
          if (b == 0xF4) utf8_high_ = 0x8F;  // nothing past U+10FFFF
        } else {
          utf8_ok_ = false;
        }
      }
      if (!utf8_ok_) utf8_need_ = 0;
    }
    if (sjis_ok_) {
      if (sjis_lead_) {
        sjis_lead_ = false;
        if (IsShiftJisTrail(b)) {
          sjis_double_ = true;
        } else {
          sjis_ok_ = false;
        }
      } else if (IsShiftJisLead(b)) {
        sjis_lead_ = true;
      } else if (!IsShiftJisSingle(b)) {
        sjis_ok_ = false;
      }
    }
  } while (at < bytes.size() && (utf8_need_ != 0 || sjis_lead_));
  return at;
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
  for (const auto& [name, count] : other.entries_) {
    auto known = std::find_if(entries_.begin(), entries_.end(),
                              [&name](const auto& entry) { return entry.first == name; });
    if (known == entries_.end()) {
      entries_.emplace_back(name, count);
    } else {
      known->second += count;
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
