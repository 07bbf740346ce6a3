/*
 * Splits a settings text into a list of lines and indexes the first section of a name, and its
 * first line for a key, by iterators into that list. Value and SetValue find a line through the
 * index and parse it again, while KeyNames walks the lines of a section. Text joins the lines, so
 * those not rewritten come out as they went in. The index relies on list iterators staying valid
 * when lines are inserted, so an edit must update both together.
 */
#include "platform/ini_document.h"

#include <algorithm>
#include <utility>

#include "platform/byte_order_mark.h"

namespace zandrel {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// A carriage return counts as blank, so one left in the content before a CR LF end is trimmed from
// names and values.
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

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// `name` in lower case, the key of the index.
std::string Lowered(std::string_view name) {
  std::string lowered(name);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), LowerAscii);
  return lowered;
}

enum class LineKind { kOther, kHeader, kKey };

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
    // "[ Main ] x" gives the name "Main". Without a "]" the line is not a header and is tried as a
    // key, so "[a=b" holds the key "[a".
    if (close != std::string_view::npos) {
      return {LineKind::kHeader, Trim(text.substr(1, close - 1)), {}};
    }
  }
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return {};
  const std::string_view key = Trim(text.substr(0, equals));
  if (key.empty()) return {};
  return {LineKind::kKey, key, text.substr(equals + 1)};
}

bool IsBlankOrComment(std::string_view content) {
  const std::string_view text = TrimLeft(content);
  return text.empty() || text.front() == ';';
}

// A value as read: without surrounding blanks, then without one enclosing pair of double quotes.
std::string_view Decode(std::string_view raw) {
  std::string_view value = Trim(raw);
  // The size test leaves a lone quote as it is, since one character cannot be both ends of a pair.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    value = value.substr(1, value.size() - 2);
  }
  return value;
}

// A value as written, so that Decode() gives it back.
std::string Encode(std::string_view value) {
  // Decode strips one pair, so a value already enclosed in quotes gets a second: "x" is written as
  // ""x"" and reads back as "x". An empty value needs none.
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
  // The length is given because a view made from the bare literal would end before the NUL.
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool IsPlainName(std::string_view name) {
  return !name.empty() && !HoldsLineBreakOrNul(name) && !IsBlank(name.front()) &&
         !IsBlank(name.back());
}

}  // namespace

bool CanStoreSection(std::string_view name) {
  return IsPlainName(name) && name.find(']') == std::string_view::npos;
}

bool CanStoreKey(std::string_view name) {
  return IsPlainName(name) && name.find('=') == std::string_view::npos && name.front() != ';' &&
         name.front() != '[';
}

bool CanStoreValue(std::string_view value) { return !HoldsLineBreakOrNul(value); }

IniDocument::IniDocument(std::string_view text) {
  // The mark is kept apart from the first line, so that a header there still begins with "[" and
  // Text() can put the mark back.
  if (ByteOrderMarkOf(text) == ByteOrderMark::kUtf8) {
    byte_order_mark_ = text.substr(0, LengthOf(ByteOrderMark::kUtf8));
    text.remove_prefix(byte_order_mark_.size());
  }
  Section* section = nullptr;  // the section being read; null before the first, or in a repeat
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    if (newline == std::string_view::npos) {
      lines_.push_back({std::string(text), ""});
      text = {};
    } else {
      const bool crlf = newline > 0 && text[newline - 1] == '\r';
      const std::size_t content_size = crlf ? newline - 1 : newline;
      lines_.push_back({std::string(text.substr(0, content_size)), crlf ? "\r\n" : "\n"});
      text.remove_prefix(newline + 1);
    }
    const LineAt at = std::prev(lines_.end());
    const ParsedLine line = Parse(at->content);
    if (line.kind == LineKind::kHeader) {
      // A repeated header leaves `section` null, so the lines under it are neither indexed nor
      // counted as the first section's content. The pointer stays good while sections are added,
      // since an unordered_map does not move its elements.
      const auto [entry, fresh] = sections_.try_emplace(Lowered(line.name), Section{at, at, {}});
      section = fresh ? &entry->second : nullptr;
      continue;
    }
    if (section == nullptr) continue;
    if (line.kind == LineKind::kKey) section->keys.try_emplace(Lowered(line.name), at);
    // A line that is neither key nor comment counts as content too, so new keys are placed after
    // it.
    if (!IsBlankOrComment(at->content)) section->last_content = at;
  }
}

// The text is split anew because copied iterators would still point into the other document's
// lines.
IniDocument::IniDocument(const IniDocument& other) : IniDocument(other.Text()) {}

IniDocument::IniDocument(IniDocument&& other) noexcept { Swap(other); }

IniDocument& IniDocument::operator=(IniDocument other) noexcept {
  Swap(other);
  return *this;
}

// The index holds no end() iterator, which a list swap would not be sure to carry over.
void IniDocument::Swap(IniDocument& other) noexcept {
  // Swapping keeps every iterator of the index valid, in the document that now holds its line.
  byte_order_mark_.swap(other.byte_order_mark_);
  lines_.swap(other.lines_);
  sections_.swap(other.sections_);
  std::swap(lines_parsed_, other.lines_parsed_);
}

const IniDocument::Section* IniDocument::Find(std::string_view name) const {
  const auto found = sections_.find(Lowered(name));
  return found == sections_.end() ? nullptr : &found->second;
}

std::optional<std::string> IniDocument::Value(std::string_view section,
                                              std::string_view key) const {
  const Section* found = Find(section);
  if (found == nullptr) return std::nullopt;
  const auto line = found->keys.find(Lowered(key));
  if (line == found->keys.end()) return std::nullopt;
  ++lines_parsed_;
  return std::string(Decode(Parse(line->second->content).value));
}

std::vector<std::string> IniDocument::KeyNames(std::string_view section) const {
  std::vector<std::string> names;
  const Section* found = Find(section);
  if (found == nullptr) return names;
  // The lines are walked because the index has no order and keeps one line for repeated keys. The
  // walk ends at the next header, even one that repeats this section's name.
  for (auto at = std::next(found->header); at != lines_.end(); ++at) {
    ++lines_parsed_;
    const ParsedLine line = Parse(at->content);
    if (line.kind == LineKind::kHeader) break;
    if (line.kind == LineKind::kKey) names.emplace_back(line.name);
  }
  return names;
}

bool IniDocument::SetValue(std::string_view section, std::string_view key, std::string_view value) {
  if (!CanStoreSection(section) || !CanStoreKey(key) || !CanStoreValue(value)) return false;
  const auto found = sections_.find(Lowered(section));
  if (found == sections_.end()) {
    // The old last line gets an end first, or the new text would run on from it. "a=1" thus
    // becomes "a=1", an empty line, the header and the key; no empty line is added after a blank
    // one.
    if (!lines_.empty()) {
      if (lines_.back().end.empty()) lines_.back().end = kLineEnd;
      if (!Trim(lines_.back().content).empty()) lines_.push_back({"", std::string(kLineEnd)});
    }
    std::string header_line(1, '[');  // appended piece by piece: GCC 12 misreads "[" + s + "]"
    header_line.append(section).push_back(']');
    const LineAt header =
        lines_.insert(lines_.end(), {std::move(header_line), std::string(kLineEnd)});
    const LineAt added = lines_.insert(
        lines_.end(), {std::string(key) + "=" + Encode(value), std::string(kLineEnd)});
    Section& made = sections_[Lowered(section)] = Section{header, added, {}};
    made.keys.emplace(Lowered(key), added);
    return true;
  }
  Section& at = found->second;
  const std::string lowered_key = Lowered(key);
  if (const auto line = at.keys.find(lowered_key); line != at.keys.end()) {
    ++lines_parsed_;
    const ParsedLine parsed = Parse(line->second->content);
    // An equal value leaves the line untouched, with its spacing, quotes and line end.
    if (Decode(parsed.value) == value) return true;
    // Built in full before the line is assigned, since parsed.name points into the content about
    // to be replaced.
    std::string rewritten = std::string(parsed.name) + "=" + Encode(value);
    *line->second = {std::move(rewritten), std::string(kLineEnd)};
    return true;
  }
  // An empty end means this is the document's last line; without a line end the new key would be
  // joined to it.
  if (at.last_content->end.empty()) at.last_content->end = kLineEnd;
  at.last_content = lines_.insert(std::next(at.last_content),
                                  {std::string(key) + "=" + Encode(value), std::string(kLineEnd)});
  at.keys.emplace(lowered_key, at.last_content);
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
