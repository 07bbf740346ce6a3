/*
 * Takes paths apart as text, without asking the system. AbsoluteNormalPath() builds a stack of
 * components and joins it again, while FolderOf() and NameOf() split a path at its last separator.
 */
#include "platform/lexical_path.h"

#include <vector>

#include "platform/file_system.h"

namespace zandrel {

std::string AbsoluteNormalPath(std::string_view path, std::string_view current_folder) {
  std::vector<std::string_view> parts;
  auto add = [&parts](std::string_view text) {
    std::size_t i = 0;
    while (i <= text.size()) {
      std::size_t j = text.find('/', i);
      if (j == std::string_view::npos) j = text.size();
      const std::string_view part = text.substr(i, j - i);
      if (part == "..") {
        // At the root there is nothing left to pop, so "/a/../../b" gives "/b".
        if (!parts.empty()) parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.push_back(part);
      }
      i = j + 1;
    }
  };
  // The folder goes on the stack first so that the path's ".." can climb out of it: "../x" against
  // "/a/b" gives "/a/x".
  if (path.empty() || path[0] != '/') add(current_folder);
  add(path);
  std::string out;
  for (std::string_view part : parts) {
    out += '/';
    out.append(part);
  }
  return out.empty() ? "/" : out;
}

std::string FolderOf(std::string_view path, const PathRules& rules) {
  const std::size_t sep = FindLastChar(path, rules.separator, rules.code_page);
  if (sep == std::string_view::npos) return {};
  // A root keeps its separator: "C:" alone would name the current folder of drive C.
  const bool root = sep == 0 || path[sep - 1] == ':';
  // For "C:\\a" the separator is at 2, so three characters stay.
  return std::string(path.substr(0, root ? sep + 1 : sep));
}

std::string_view NameOf(std::string_view path, const PathRules& rules) {
  const std::size_t sep = FindLastChar(path, rules.separator, rules.code_page);
  return sep == std::string_view::npos ? path : path.substr(sep + 1);
}

}  // namespace zandrel
