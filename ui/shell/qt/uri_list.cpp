/*
 * Turns the text of a dropped URI list into local file paths. The list is cut at line feeds, and
 * LocalPathOf decodes a line that is neither empty nor a comment. One line that gives no path
 * fails the whole list, so a caller gets a complete list or none.
 */
#include "ui/shell/qt/uri_list.h"

namespace zandrel::shell {
namespace {

// Returns -1 for a character that is no hex digit, as 0 is a valid digit.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The path of one file URI, decoded; nullopt for any other URI or a broken escape.
std::optional<std::string> LocalPathOf(std::string_view uri) {
  constexpr std::string_view kScheme = "file://";
  if (uri.size() < kScheme.size()) return std::nullopt;
  for (std::size_t i = 0; i < kScheme.size(); ++i) {
    const char c = uri[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c) != kScheme[i]) return std::nullopt;
  }
  std::string_view rest = uri.substr(kScheme.size());
  const std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view host = rest.substr(0, slash);
  if (!host.empty() && host != "localhost") return std::nullopt;
  // The slash stays in, so the path is absolute.
  rest = rest.substr(slash);
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '#' || rest[i] == '?') return std::nullopt;  // no fragment or query in a path
    if (rest[i] != '%') {
      path += rest[i];
      continue;
    }
    // An escape needs two more characters: a list line ending in "%4" is refused here, before
    // rest[i + 2] is read.
    if (i + 2 >= rest.size()) return std::nullopt;
    const int high = HexValue(rest[i + 1]), low = HexValue(rest[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    // "%41" gives 4 * 16 + 1 = 65, the byte 'A'.
    path += static_cast<char>(high * 16 + low);
    i += 2;
  }
  // "%00" decodes to a NUL, which would cut the path short wherever it is used as a C string.
  if (path.find('\0') != std::string::npos) return std::nullopt;
  return path;
}

}  // namespace

std::optional<std::vector<std::string>> LocalPathsOfUriList(std::string_view list) {
  std::vector<std::string> paths;
  while (!list.empty()) {
    const std::size_t end = list.find('\n');
    std::string_view line = list.substr(0, end);
    list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    std::optional<std::string> path = LocalPathOf(line);
    if (!path) return std::nullopt;
    paths.push_back(std::move(*path));
  }
  if (paths.empty()) return std::nullopt;
  return paths;
}

}  // namespace zandrel::shell
