/*
 * Reads and edits an INI text while keeping the lines it does not touch byte for byte. The
 * constructor cuts the text into lines, each with its content and its line end apart; Text() joins
 * them again. Nothing parsed is stored: each lookup parses the lines afresh, so an edit needs no
 * index kept in step. Names match without regard to ASCII case, and where sections or keys repeat,
 * the first one is read and changed.
 */
#include "platform/ini_document.h"

#include <algorithm>

#include "platform/byte_order_mark.h"

namespace zandrel {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// A '\r' counts as blank because only one is taken off with the line end: "a=1\r\r\n" leaves the
// content "a=1\r".
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view TrimLeft(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

std::string_view Trim(std::string_view text) {
  text = TrimLeft(text);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Bytes outside A to Z stay as they are, so non-ASCII letters match only byte for byte.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return LowerAscii(x) == LowerAscii(y);
         });
}

enum class LineKind { kOther, kHeader, kKey };

// The views point into the parsed line's content and must not be used once that line changes.
struct ParsedLine {
  LineKind kind = LineKind::kOther;
  std::string_view name;   // the section or key name, without surrounding blanks
  std::string_view value;  // a key's value as it stands after "="
};

ParsedLine Parse(std::string_view content) {
  const std::string_view text = TrimLeft(content);
  if (text.empty() || text.front() == ';') return {};
  if (text.front() == '[') {
    const std::size_t close = text.find(']');
    // Whatever follows the bracket is ignored. Without a closing bracket the line may still be a
    // key: "[a=1" gives the key "[a".
    if (close != std::string_view::npos) {
      return {LineKind::kHeader, Trim(text.substr(1, close - 1)), {}};
    }
  }
  // The first "=" splits the line, so "a=b=c" is the key "a" with the value "b=c".
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return {};
  const std::string_view key = Trim(text.substr(0, equals));
  if (key.empty()) return {};
  return {LineKind::kKey, key, text.substr(equals + 1)};
}

// Narrower than kOther, which also covers lines such as "abc" that are neither header, key nor
// comment.
bool IsBlankOrComment(std::string_view content) {
  const std::string_view text = TrimLeft(content);
  return text.empty() || text.front() == ';';
}

// A value as read: without surrounding blanks, then without one enclosing pair of double quotes.
std::string_view Decode(std::string_view raw) {
  std::string_view value = Trim(raw);
  // The size test keeps a lone quote from being taken for both ends of a pair.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    value = value.substr(1, value.size() - 2);
  }
  return value;
}

// A value as written, so that Decode() gives it back.
std::string Encode(std::string_view value) {
  // Quotes are added just where Decode() would otherwise strip something. Inner quotes need no
  // escape since one outer pair is removed: "a" with its quotes is written as ""a"" and read back
  // intact.
  const bool quote =
      !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) ||
                         (value.size() >= 2 && value.front() == '"' && value.back() == '"'));
  if (!quote) return std::string(value);
  std::string quoted = "\"";
  quoted += value;
  quoted += '"';
  return quoted;
}

bool HoldsLineBreakOrNul(std::string_view text) {
  // The explicit length keeps the NUL in the set; a plain literal would end before it.
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Blanks at either end would be trimmed by Parse(), and the stored name would then not be found
// again.
bool IsPlainName(std::string_view name) {
  return !name.empty() && !HoldsLineBreakOrNul(name) && !IsBlank(name.front()) &&
         !IsBlank(name.back());
}

}  // namespace

bool CanStoreSection(std::string_view name) {
  // A "]" would end the name early: "a]b" would read back as "a".
  return IsPlainName(name) && name.find(']') == std::string_view::npos;
}

bool CanStoreKey(std::string_view name) {
  // An "=" would cut the key short, a leading ";" would make it a comment, and a leading "[" could
  // make it a header.
  return IsPlainName(name) && name.find('=') == std::string_view::npos && name.front() != ';' &&
         name.front() != '[';
}

bool CanStoreValue(std::string_view value) { return !HoldsLineBreakOrNul(value); }

IniDocument::IniDocument(std::string_view text) {
  // The mark is set aside so that a header on the first line still begins with "[".
  if (ByteOrderMarkOf(text) == ByteOrderMark::kUtf8) {
    byte_order_mark_ = text.substr(0, LengthOf(ByteOrderMark::kUtf8));
    text.remove_prefix(byte_order_mark_.size());
  }
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    if (newline == std::string_view::npos) {
      // A last line without a newline keeps an empty end, so Text() adds none.
      lines_.push_back({std::string(text), ""});
      break;
    }
    const bool crlf = newline > 0 && text[newline - 1] == '\r';
    const std::size_t content_size = crlf ? newline - 1 : newline;
    lines_.push_back({std::string(text.substr(0, content_size)), crlf ? "\r\n" : "\n"});
    text.remove_prefix(newline + 1);
  }
}

std::size_t IniDocument::FindSection(std::string_view section) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const ParsedLine line = Parse(lines_[i].content);
    if (line.kind == LineKind::kHeader && EqualIgnoringCase(line.name, section)) return i;
  }
  // The line count stands for "not found"; callers test for it before calling SectionEnd().
  return lines_.size();
}

std::size_t IniDocument::SectionEnd(std::size_t header) const {
  std::size_t i = header + 1;
  while (i < lines_.size() && Parse(lines_[i].content).kind != LineKind::kHeader) ++i;
  return i;
}

std::optional<std::string> IniDocument::Value(std::string_view section,
                                              std::string_view key) const {
  const std::size_t header = FindSection(section);
  if (header == lines_.size()) return std::nullopt;
  const std::size_t end = SectionEnd(header);
  for (std::size_t i = header + 1; i < end; ++i) {
    const ParsedLine line = Parse(lines_[i].content);
    if (line.kind == LineKind::kKey && EqualIgnoringCase(line.name, key)) {
      // A key with nothing after "=" gives an empty string, as distinct from nullopt for a missing
      // key.
      return std::string(Decode(line.value));
    }
  }
  return std::nullopt;
}

std::vector<std::string> IniDocument::KeyNames(std::string_view section) const {
  std::vector<std::string> names;
  const std::size_t header = FindSection(section);
  if (header == lines_.size()) return names;
  const std::size_t end = SectionEnd(header);
  for (std::size_t i = header + 1; i < end; ++i) {
    const ParsedLine line = Parse(lines_[i].content);
    // Repeated keys are all listed, in file order and as spelled there.
    if (line.kind == LineKind::kKey) names.emplace_back(line.name);
  }
  return names;
}

bool IniDocument::SetValue(std::string_view section, std::string_view key, std::string_view value) {
  // Checked before any change, so a refusal leaves the document as it was.
  if (!CanStoreSection(section) || !CanStoreKey(key) || !CanStoreValue(value)) return false;
  const std::size_t header = FindSection(section);
  if (header == lines_.size()) {
    if (!lines_.empty()) {
      // Without an end here, the next line would run on from this one. "a=1" plus k=v in section s
      // becomes "a=1", an empty line, "[s]" and "k=v".
      if (lines_.back().end.empty()) lines_.back().end = kLineEnd;
      if (!Trim(lines_.back().content).empty()) lines_.push_back({"", std::string(kLineEnd)});
    }
    std::string header_line(1, '[');  // appended piece by piece: GCC 12 misreads "[" + s + "]"
    header_line.append(section).push_back(']');
    lines_.push_back({std::move(header_line), std::string(kLineEnd)});
    lines_.push_back({std::string(key) + "=" + Encode(value), std::string(kLineEnd)});
    return true;
  }
  const std::size_t end = SectionEnd(header);
  // Starting at the header puts the first key of an empty section right below it.
  std::size_t last_content = header;
  for (std::size_t i = header + 1; i < end; ++i) {
    const ParsedLine line = Parse(lines_[i].content);
    if (line.kind == LineKind::kKey && EqualIgnoringCase(line.name, key)) {
      // An equal value leaves the line untouched, with its own spacing, quotes and line end.
      if (Decode(line.value) == value) return true;
      // Built before the assignment below, because `line.name` points into the content being
      // replaced.
      std::string rewritten = std::string(line.name) + "=" + Encode(value);
      lines_[i] = {std::move(rewritten), std::string(kLineEnd)};
      return true;
    }
    // Trailing blank lines and comments are passed over, so a new key joins the section's last
    // entry instead of landing just before the next header.
    if (!IsBlankOrComment(lines_[i].content)) last_content = i;
  }
  if (lines_[last_content].end.empty()) lines_[last_content].end = kLineEnd;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(last_content) + 1,
                Line{std::string(key) + "=" + Encode(value), std::string(kLineEnd)});
  return true;
}

std::string IniDocument::Text() const {
  std::string text = byte_order_mark_;
  for (const Line& line : lines_) {
    text += line.content;
    text += line.end;
  }
  return text;
}

}  // namespace zandrel
