#include "drop/exclude_rules.h"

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

bool Match(std::string_view glob, std::string_view text) {
  std::size_t g = 0, t = 0;
  // The last '*' met, to backtrack to; a '*' never crosses '/'.
  std::size_t star_g = std::string_view::npos, star_t = 0;
  while (t < text.size() || g < glob.size()) {
    if (g < glob.size()) {
      const char p = glob[g];
      // "**" as a whole component: "**/" matches any number of folders, a last "**" anything.
      if (p == '*' && g + 1 < glob.size() && glob[g + 1] == '*' && (g == 0 || glob[g - 1] == '/')) {
        const std::size_t after = g + 2;
        if (after == glob.size()) return true;
        if (glob[after] == '/') {
          const std::string_view rest = glob.substr(after + 1);
          for (std::size_t k = t;; ) {
            if (Match(rest, text.substr(k))) return true;
            const std::size_t slash = text.find('/', k);
            if (slash == std::string_view::npos) return false;
            k = slash + 1;
          }
        }
      }
      if (p == '*') {
        star_g = g++;
        star_t = t;
        continue;
      }
      if (t < text.size()) {
        if (p == '?' && text[t] != '/') {
          ++g;
          ++t;
          continue;
        }
        if (p == '[') {
          std::size_t end;
          const bool hit = ClassMatches(glob, g, text[t], end);
          if (end != std::string_view::npos) {
            if (hit) {
              g = end;
              ++t;
              continue;
            }
          } else if (text[t] == '[') {
            ++g;
            ++t;
            continue;
          }
        } else if (p == '\\' && g + 1 < glob.size()) {
          if (text[t] == glob[g + 1]) {
            g += 2;
            ++t;
            continue;
          }
        } else if (p != '?' && p == text[t]) {
          ++g;
          ++t;
          continue;
        }
      }
    }
    // Let the last '*' take one more character, if it may.
    if (star_g != std::string_view::npos && star_t < text.size() && text[star_t] != '/') {
      g = star_g + 1;
      t = ++star_t;
      continue;
    }
    return false;
  }
  return true;
}

}  // namespace

bool GlobMatch(std::string_view glob, std::string_view text) { return Match(glob, text); }

bool ExcludeRules::Add(std::string_view pattern) {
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
  if (glob.empty() || glob == "/") return false;
  // A '/' anywhere but at the end anchors the pattern at the dropped folder.
  if (glob.find('/') != std::string_view::npos) p.anchored = true;
  p.glob = std::string(glob);
  patterns_.push_back(std::move(p));
  return true;
}

std::optional<std::string_view> ExcludeRules::Match(std::string_view relative,
                                                    bool is_folder) const {
  const std::size_t slash = relative.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? relative : relative.substr(slash + 1);
  std::optional<std::string_view> verdict;
  for (const Pattern& p : patterns_) {
    if (p.folders_only && !is_folder) continue;
    if (GlobMatch(p.glob, p.anchored ? relative : name)) {
      verdict = p.negated ? std::nullopt : std::optional<std::string_view>(p.text);
    }
  }
  return verdict;
}

void AddVersionControlFolders(ExcludeRules& rules) {
  // A .git file (a work tree's or submodule's link) goes with the folder form.
  for (const char* pattern : {".git", ".svn/", ".hg/", ".bzr/", "CVS/"}) rules.Add(pattern);
}

void AddBuildOutput(ExcludeRules& rules) {
  for (const char* pattern : {".vs/", "Debug/", "Release/", "x64/", "ipch/", "*.user", "*.aps",
                              "*.sdf", "*.VC.db", "*.obj", "*.pch", "*.ilk", "*.pdb"}) {
    rules.Add(pattern);
  }
}

}  // namespace zandrel
