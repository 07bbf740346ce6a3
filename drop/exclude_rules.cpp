#include "drop/exclude_rules.h"

#include <cstdint>
#include <unordered_set>

namespace zandrel {
namespace {

// Matches the class starting at glob[i] == '[' against `c`; sets `end` past its ']'. False for
// `end` == npos when the class is not closed (then '[' is an ordinary character).
bool ClassMatches(std::string_view glob, std::size_t i, char c, std::size_t& end) {
  std::size_t j = i + 1;
  bool negate = false;
  if (j < glob.size() && (glob[j] == '!' || glob[j] == '^')) {
    negate = true;
    ++j;
  }
  bool matched = false;
  bool first = true;
  for (; j < glob.size() && (first || glob[j] != ']'); first = false) {
    char lo = glob[j];
    if (lo == '\\' && j + 1 < glob.size()) lo = glob[++j];
    char hi = lo;
    if (j + 2 < glob.size() && glob[j + 1] == '-' && glob[j + 2] != ']') {
      hi = glob[j + 2];
      if (hi == '\\' && j + 3 < glob.size()) {
        hi = glob[j + 3];
        ++j;
      }
      j += 2;
    }
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= static_cast<unsigned char>(lo) && u <= static_cast<unsigned char>(hi)) matched = true;
    ++j;
  }
  if (j >= glob.size()) {
    end = std::string_view::npos;
    return false;
  }
  end = j + 1;
  return matched != negate && c != '/';
}

// Matches glob[g..] against text[t..]. Within one name a '*' backtracks to its last position
// only (it never crosses '/'); a "**/" tries each later folder start, and every (glob, text)
// start it has tried and failed is remembered, so no pair is matched twice and the work stays
// polynomial however many "**/" there are.
class GlobMatcher {
 public:
  GlobMatcher(std::string_view glob, std::string_view text) : glob_(glob), text_(text) {}

  bool Match(std::size_t g, std::size_t t) {
    // The last '*' met, to backtrack to; a '*' never crosses '/'.
    std::size_t star_g = std::string_view::npos, star_t = 0;
    while (t < text_.size() || g < glob_.size()) {
      if (g < glob_.size()) {
        const char p = glob_[g];
        // "**" as a whole component: "**/" matches any number of folders, a last "**" anything.
        if (p == '*' && g + 1 < glob_.size() && glob_[g + 1] == '*' &&
            (g == 0 || glob_[g - 1] == '/')) {
          const std::size_t after = g + 2;
          if (after == glob_.size()) return true;
          if (glob_[after] == '/') return MatchAnyFolders(after + 1, t);
        }
        if (p == '*') {
          star_g = g++;
          star_t = t;
          continue;
        }
        if (t < text_.size() && MatchOne(g, t)) continue;
      }
      // Let the last '*' take one more character, if it may.
      if (star_g != std::string_view::npos && star_t < text_.size() && text_[star_t] != '/') {
        g = star_g + 1;
        t = ++star_t;
        continue;
      }
      return false;
    }
    return true;
  }

 private:
  // Matches glob[rest..] against text from `t` or from any folder start after it.
  bool MatchAnyFolders(std::size_t rest, std::size_t t) {
    for (std::size_t k = t;;) {
      const std::uint64_t key = (static_cast<std::uint64_t>(rest) << 32) | k;
      if (failed_.insert(key).second && Match(rest, k)) return true;
      const std::size_t slash = text_.find('/', k);
      if (slash == std::string_view::npos) return false;
      k = slash + 1;
    }
  }

  // Matches the one glob character (or class, or quoted character) at `g` against text[t];
  // moves both past it when it matches.
  bool MatchOne(std::size_t& g, std::size_t& t) const {
    const char p = glob_[g];
    if (p == '?') {
      if (text_[t] == '/') return false;
      ++g, ++t;
      return true;
    }
    if (p == '[') {
      std::size_t end;
      const bool hit = ClassMatches(glob_, g, text_[t], end);
      if (end != std::string_view::npos) {
        if (!hit) return false;
        g = end, ++t;
        return true;
      }
      if (text_[t] != '[') return false;
      ++g, ++t;
      return true;
    }
    if (p == '\\' && g + 1 < glob_.size()) {
      if (text_[t] != glob_[g + 1]) return false;
      g += 2, ++t;
      return true;
    }
    if (p != text_[t]) return false;
    ++g, ++t;
    return true;
  }

  std::string_view glob_, text_;
  std::unordered_set<std::uint64_t> failed_;  // (glob, text) starts of "**/" tried already
};

}  // namespace

bool GlobMatch(std::string_view glob, std::string_view text) {
  return GlobMatcher(glob, text).Match(0, 0);
}

std::optional<ExcludeRules::Pattern> ExcludeRules::Parse(std::string_view pattern) {
  Pattern p;
  p.text = std::string(pattern);
  std::string_view glob = pattern;
  if (!glob.empty() && glob[0] == '!') {
    p.negated = true;
    glob.remove_prefix(1);
  }
  if (glob.size() > 1 && glob.back() == '/' && glob[glob.size() - 2] != '\\') {
    p.folders_only = true;
    glob.remove_suffix(1);
  }
  if (!glob.empty() && glob[0] == '/') {
    p.anchored = true;
    glob.remove_prefix(1);
  }
  if (glob.empty() || glob == "/") return std::nullopt;
  // A '/' anywhere but at the end anchors the pattern at the dropped folder.
  if (glob.find('/') != std::string_view::npos) p.anchored = true;
  p.glob = std::string(glob);
  return p;
}

bool ExcludeRules::Add(std::string_view pattern, ExcludeKind kind) {
  std::optional<Pattern> p = Parse(pattern);
  if (!p) return false;
  p->kind = kind;
  patterns_.push_back(std::move(*p));
  return true;
}

void ExcludeRules::AddGitignore(std::string_view folder, std::string_view text) {
  const std::string base = folder.empty() ? std::string() : std::string(folder) + "/";
  // The walk goes depth first: the patterns of a folder that is not above this one are done with.
  std::erase_if(nested_, [&](const Pattern& p) { return base.compare(0, p.base.size(), p.base); });
  for (const std::string& line : PatternLines(text)) {
    std::optional<Pattern> p = Parse(line);
    if (!p) continue;
    p->text = base + ".gitignore: " + line;
    p->base = base;
    p->kind = ExcludeKind::kGitignore;
    nested_.push_back(std::move(*p));
  }
}

void ExcludeRules::Apply(const Pattern& p, std::string_view relative, std::string_view name,
                         bool is_folder, std::optional<std::string_view>& verdict) {
  if (p.folders_only && !is_folder) return;
  if (!p.base.empty()) {
    // A .gitignore's pattern: only below its folder, anchored there.
    if (relative.size() <= p.base.size() || relative.compare(0, p.base.size(), p.base) != 0) {
      return;
    }
    relative.remove_prefix(p.base.size());
  }
  if (GlobMatch(p.glob, p.anchored ? relative : name)) {
    verdict = p.negated ? std::nullopt : std::optional<std::string_view>(p.text);
  }
}

std::optional<std::string_view> ExcludeRules::Match(std::string_view relative,
                                                    bool is_folder) const {
  const std::size_t slash = relative.rfind('/');
  const std::string_view name =
      slash == std::string_view::npos ? relative : relative.substr(slash + 1);
  std::optional<std::string_view> verdict;
  for (const Pattern& p : nested_) Apply(p, relative, name, is_folder, verdict);
  for (const Pattern& p : patterns_) Apply(p, relative, name, is_folder, verdict);
  return verdict;
}

std::optional<ExcludeKind> ExcludeRules::KindOf(std::string_view reported) const {
  for (const auto* list : {&patterns_, &nested_}) {
    for (auto p = list->rbegin(); p != list->rend(); ++p) {
      if (p->text == reported) return p->kind;
    }
  }
  return std::nullopt;
}

std::vector<std::string> PatternLines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Trailing blanks go, unless the last one is quoted with '\\'.
    while (!line.empty() && line.back() == ' ') {
      std::size_t quotes = 0;
      while (quotes + 1 < line.size() && line[line.size() - 2 - quotes] == '\\') ++quotes;
      if (quotes % 2 == 1) break;
      line.remove_suffix(1);
    }
    if (line.empty() || line[0] == '#') continue;
    lines.emplace_back(line);
  }
  return lines;
}

void AddVersionControlFolders(ExcludeRules& rules) {
  // A .git file (a work tree's or submodule's link) goes with the folder form.
  for (const char* pattern : {".git", ".svn/", ".hg/", ".bzr/", "CVS/"}) {
    rules.Add(pattern, ExcludeKind::kVersionControl);
  }
}

std::span<const char* const> BuildOutputPatterns() {
  static constexpr const char* kPatterns[] = {
      ".vs/",  "Debug/",      "Release/",       "x64/",           "ipch/",      "*.user",
      "*.aps", "*.sdf",       "*.VC.db",        "*.obj",          "*.pch",      "*.ilk",
      "*.pdb", "CMakeFiles/", "CMakeCache.txt", "cmake-build-*/", "/out/build/"};
  return kPatterns;
}

void AddBuildOutput(ExcludeRules& rules) {
  for (const char* pattern : BuildOutputPatterns()) rules.Add(pattern, ExcludeKind::kBuildOutput);
}

}  // namespace zandrel
