#include "platform/escaped_text.h"

#include <optional>
#include <vector>

namespace zandrel {
namespace {

bool IsControl(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7F;
}

void AppendEscaped(std::string& out, char c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const unsigned char u = static_cast<unsigned char>(c);
  out += "\\x";
  out += kHex[u >> 4];
  out += kHex[u & 0xF];
}

std::string Escaped(std::string_view text, bool keep_line_ends) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!IsControl(c)) {
      out += c;
    } else if (keep_line_ends && c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += "\r\n";
      ++i;
    } else {
      AppendEscaped(out, c);
    }
  }
  return out;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A piece of a format: its own bytes, then the place that follows them.
struct Piece {
  std::string_view before;
  char place;  // 's', 'd', or 0 for the bytes after the last place
};

// `format` cut before each of its places; the last piece holds the bytes after them.
std::vector<Piece> PiecesOf(std::string_view format) {
  std::vector<Piece> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i + 1 < format.size(); ++i) {
    if (format[i] == '%' && (format[i + 1] == 's' || format[i + 1] == 'd')) {
      pieces.push_back({format.substr(start, i - start), format[i + 1]});
      start = i + 2;
      ++i;
    }
  }
  pieces.push_back({format.substr(start), 0});
  return pieces;
}

// Whether `bytes` can fill a place of `kind`: anything for "%s", a number for "%d".
bool Fills(std::string_view bytes, char kind) {
  if (kind == 's') return true;
  if (!bytes.empty() && bytes.front() == '-') bytes.remove_prefix(1);
  if (bytes.empty()) return false;
  for (const char c : bytes) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

// Appends to `out` the rest of `text` from `at`, made by pieces[i...] filled in, escaping what
// fills the places; false (with `out` as it came) when they cannot make it.
bool Match(std::string_view text, std::size_t at, std::span<const Piece> pieces, std::size_t i,
           std::string& out) {
  const Piece& piece = pieces[i];
  if (text.substr(at, piece.before.size()) != piece.before) return false;
  at += piece.before.size();
  if (piece.place == 0) {
    if (at != text.size()) return false;
    out.append(piece.before);
    return true;
  }
  const std::string_view next = pieces[i + 1].before;
  const bool last = pieces[i + 1].place == 0;
  if (last && text.size() - at < next.size()) return false;
  const std::size_t kept = out.size();
  out.append(piece.before);
  // The place ends where the next piece's own bytes begin (the last place, where the text's
  // last bytes do): the first such end that lets the rest match.
  for (std::size_t end = last ? text.size() - next.size() : text.find(next, at);
       end != std::string_view::npos;
       end = last ? std::string_view::npos : text.find(next, end + 1)) {
    const std::string_view filled = text.substr(at, end - at);
    if (!Fills(filled, piece.place)) continue;
    const std::size_t before_place = out.size();
    out += Escaped(filled, false);
    if (Match(text, end, pieces, i + 1, out)) return true;
    out.resize(before_place);
  }
  out.resize(kept);
  return false;
}

}  // namespace

std::string EscapeControlBytes(std::string_view text) { return Escaped(text, false); }

std::string EscapeControlBytesKeepingLineEnds(std::string_view text) { return Escaped(text, true); }

std::string EscapeFilledIn(std::string_view text, std::span<const std::string_view> formats) {
  for (const std::string_view format : formats) {
    const std::vector<Piece> pieces = PiecesOf(format);
    std::string out;
    out.reserve(text.size());
    if (Match(text, 0, pieces, 0, out)) return out;
  }
  return Escaped(text, true);
}

}  // namespace zandrel
