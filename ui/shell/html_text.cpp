#include "ui/shell/html_text.h"

#include <array>
#include <cctype>

namespace zandrel::shell {
namespace {

// The tag's name in lower case, without "/" and attributes.
std::string TagName(std::string_view tag) {
  std::size_t i = tag.starts_with('/') ? 1 : 0;
  std::string name;
  for (; i < tag.size() && std::isalnum(static_cast<unsigned char>(tag[i])); ++i) {
    name += static_cast<char>(std::tolower(static_cast<unsigned char>(tag[i])));
  }
  return name;
}

// Tags that end a line of the text.
bool EndsLine(const std::string& name) {
  static const std::array<std::string_view, 12> kBlocks = {"p",  "h1", "h2", "h3",  "h4", "li",
                                                           "dt", "dd", "br", "pre", "tr", "title"};
  for (std::string_view block : kBlocks) {
    if (name == block) return true;
  }
  return false;
}

void EndLine(std::string& text) {
  if (!text.empty() && !text.ends_with("\r\n")) text += "\r\n";
}

}  // namespace

std::string PlainTextOfHtml(std::string_view html) {
  static const std::array<std::pair<std::string_view, std::string_view>, 5> kEntities = {
      {{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&nbsp;", " "}}};
  std::string text;
  bool in_pre = false;
  bool in_head = false;  // <head> and <style> hold no text
  for (std::size_t i = 0; i < html.size();) {
    const char c = html[i];
    if (c == '<') {
      const std::size_t end = html.find('>', i);
      if (end == std::string_view::npos) break;
      const std::string_view tag = html.substr(i + 1, end - i - 1);
      const std::string name = TagName(tag);
      const bool closing = tag.starts_with('/');
      if (name == "head" || name == "style") in_head = !closing;
      if (name == "pre") in_pre = !closing;
      if (name != "title" && EndsLine(name)) EndLine(text);
      i = end + 1;
      continue;
    }
    if (in_head) {
      ++i;
      continue;
    }
    if (c == '&') {
      bool decoded = false;
      for (const auto& [entity, shown] : kEntities) {
        if (html.substr(i).starts_with(entity)) {
          text += shown;
          i += entity.size();
          decoded = true;
          break;
        }
      }
      if (decoded) continue;
    }
    if (c == '\r') {
      ++i;
      continue;
    }
    if (c == '\n') {
      if (in_pre) {
        EndLine(text);
      } else if (!text.empty() && static_cast<unsigned char>(text.back()) < 0x80 &&
                 text.back() != '\n' && text.back() != ' ') {
        text += ' ';
      }
      ++i;
      continue;
    }
    text += c;
    ++i;
  }
  EndLine(text);
  return text;
}

}  // namespace zandrel::shell
