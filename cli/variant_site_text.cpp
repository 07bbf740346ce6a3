/*
 * Formats one occurrence as a heading and an excerpt of its line. The line end is stripped, a
 * window is cut around the occurrence, and its three pieces go through Shown separately, so that
 * the marking can be put between them. In caret mode Spaces measures the text before the
 * occurrence by the same rules by which Shown prints it; the two must change together.
 */
#include "cli/variant_site_text.h"

#include <algorithm>

namespace zandrel {
namespace {

constexpr std::size_t kContext = 80;

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// A byte that would drive a terminal: below 0x20 but tab, and DEL.
bool IsControl(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return (u < 0x20 && u != '\t') || u == 0x7F;
}

// `text` with each control byte written as "\x1b".
std::string Shown(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (!IsControl(c)) {
      out += c;
      continue;
    }
    const unsigned char u = static_cast<unsigned char>(c);
    // Always two hex digits, so a control byte takes four columns, which Spaces relies on.
    out += "\\x";
    out += kHex[u >> 4];
    out += kHex[u & 0xF];
  }
  return out;
}

// Terminal columns of `text`, taking a three- or four-byte UTF-8 character as two (CJK).
std::string Spaces(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\t') {
      // A tab is repeated rather than counted, so the caret follows whatever tab stops the
      // terminal has.
      out += '\t';
    } else if (IsControl(text[i])) {
      out.append(4, ' ');  // shown as "\x1b"
    } else if (!IsContinuation(text[i])) {
      // Only a lead byte adds columns: two from 0xE3 up, where kana and CJK ideographs lie,
      // otherwise one.
      out.append(c >= 0xE3 ? 2 : 1, ' ');
    }
  }
  return out;
}

}  // namespace

std::string VariantSiteText(const VariantSite& site, SiteMarking marking) {
  std::string text = Shown(site.file);
  if (site.line_number > 0) {
    text += ':';
    text += std::to_string(site.line_number);
  }
  text += ":\n";
  std::string_view line = site.line;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  // Both values are clamped to the stripped line, so an offset past its end gives an empty
  // occurrence instead of a substr that throws.
  const std::size_t at = std::min(site.offset, line.size());
  const std::size_t length = std::min(site.variant.size(), line.size() - at);
  // With an occurrence of 5 bytes at 200 in a line of 400, the window runs from 120 to 285.
  std::size_t begin = at > kContext ? at - kContext : 0;
  std::size_t end = std::min(line.size(), at + length + kContext);
  while (begin > 0 && begin < at && IsContinuation(line[begin])) ++begin;
  while (end < line.size() && IsContinuation(line[end])) ++end;
  const std::string_view before = line.substr(begin, at - begin);
  const std::string_view occurrence = line.substr(at, length);
  const std::string_view after = line.substr(at + length, end - at - length);
  const std::string_view head = begin > 0 ? "    ..." : "    ";
  text.append(head);
  text += Shown(before);
  if (marking == SiteMarking::kColour) {
    // Added outside Shown, which would turn the escape byte into visible text.
    text += "\x1b[1;31m";
    text += Shown(occurrence);
    text += "\x1b[0m";
  } else {
    text += Shown(occurrence);
  }
  text += Shown(after);
  if (end < line.size()) text += "...";
  text += '\n';
  if (marking == SiteMarking::kCaret) {
    std::string caret(head.size(), ' ');
    caret += Spaces(before);
    caret += '^';
    // Three bytes give ^~~; an empty occurrence still gets its caret.
    caret.append(length > 0 ? length - 1 : 0, '~');
    caret += '\n';
    text += caret;
  }
  return text;
}

}  // namespace zandrel
