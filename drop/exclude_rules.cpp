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

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// True when `glob` matches only the text equal to it: no wildcard, class or quote.
bool IsLiteral(std::string_view glob) {
  return glob.find_first_of("*?[\\") == std::string_view::npos;
}

// The ".ext" of a "*.ext" glob whose ext is literal and holds no '.'; empty for any other glob.
std::string_view ExtensionGlob(std::string_view glob) {
  if (glob.size() < 2 || glob[0] != '*' || glob[1] != '.') return {};
  const std::string_view extension = glob.substr(1);
  if (!IsLiteral(extension) || extension.find('.', 1) != std::string_view::npos) return {};
  return extension;
}

// The ".ext" ending `name` from its last '.'; empty when it holds none.
std::string_view ExtensionOfName(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

}  // namespace

void ExcludeRules::PatternSet::Add(Pattern pattern) {
  const std::size_t position = patterns_.size();
  auto bucket = [&](Lookup& lookup, std::string key) {
    (pattern.folders_only ? lookup.folders : lookup.any)[std::move(key)].push_back(position);
  };
  if (IsLiteral(pattern.glob)) {
    if (pattern.anchored) {
      bucket(paths_, pattern.base + pattern.glob);
    } else {
      bucket(names_, pattern.glob);
    }
  } else if (const std::string_view extension = ExtensionGlob(pattern.glob);
             !pattern.anchored && !extension.empty()) {
    bucket(extensions_, std::string(extension));
  } else {
    tried_.push_back(position);
  }
  kinds_.insert_or_assign(pattern.text, pattern.kind);
  patterns_.push_back(std::move(pattern));
}

const ExcludeRules::Pattern* ExcludeRules::PatternSet::Last(std::string_view relative,
                                                            std::string_view name, bool is_folder,
                                                            std::size_t* globs_tried) const {
  std::size_t found = kNone;
  const auto later = [&](std::size_t position) { return found == kNone || position > found; };
  // The last pattern of a bucket that applies: its key matched, its base may not.
  const auto look_up = [&](const Buckets& buckets, std::string_view key) {
    if (key.empty()) return;
    const auto hit = buckets.find(std::string(key));
    if (hit == buckets.end()) return;
    for (auto p = hit->second.rbegin(); p != hit->second.rend() && later(*p); ++p) {
      if (Applies(patterns_[*p], relative, name, is_folder)) {
        found = *p;
        return;
      }
    }
  };
  for (const Lookup* lookup : {&names_, &paths_, &extensions_}) {
    const std::string_view key = lookup == &names_   ? name
                                 : lookup == &paths_ ? relative
                                                     : ExtensionOfName(name);
    look_up(lookup->any, key);
    if (is_folder) look_up(lookup->folders, key);
  }
  // The other patterns, last first: the first that matches wins, unless a later one was found.
  for (auto p = tried_.rbegin(); p != tried_.rend() && later(*p); ++p) {
    const Pattern& pattern = patterns_[*p];
    if (pattern.folders_only && !is_folder) continue;
    if (globs_tried != nullptr) ++*globs_tried;
    if (Applies(pattern, relative, name, is_folder)) {
      found = *p;
      break;
    }
  }
  return found == kNone ? nullptr : &patterns_[found];
}

std::optional<ExcludeKind> ExcludeRules::PatternSet::KindOf(std::string_view text) const {
  const auto hit = kinds_.find(std::string(text));
  if (hit == kinds_.end()) return std::nullopt;
  return hit->second;
}

bool ExcludeRules::Add(std::string_view pattern, ExcludeKind kind) {
  std::optional<Pattern> p = Parse(pattern);
  if (!p) return false;
  p->kind = kind;
  patterns_.Add(std::move(*p));
  return true;
}

std::size_t ExcludeRules::AddGitignore(std::string_view folder, std::string_view text) {
  const std::string base = folder.empty() ? std::string() : std::string(folder) + "/";
  // The walk goes depth first: the patterns of a folder that is not above this one are done with.
  std::erase_if(nested_, [&](const Layer& layer) {
    return base.compare(0, layer.base.size(), layer.base) != 0;
  });
  Layer layer{base, {}};
  std::size_t ignored = 0;
  std::size_t taken = 0;
  for (std::string_view line = NextPatternLine(text); !line.empty(); line = NextPatternLine(text)) {
    std::optional<Pattern> p = Parse(line);
    if (!p) continue;
    if (taken == kMaxPatternsPerFile) {
      ++ignored;
      continue;
    }
    ++taken;
    p->text = base + ".gitignore: ";
    p->text += line;
    p->base = base;
    p->kind = ExcludeKind::kGitignore;
    layer.set.Add(std::move(*p));
  }
  if (!layer.set.empty()) nested_.push_back(std::move(layer));
  return ignored;
}

bool ExcludeRules::Applies(const Pattern& p, std::string_view relative, std::string_view name,
                           bool is_folder) {
  if (p.folders_only && !is_folder) return false;
  if (!p.base.empty()) {
    // A .gitignore's pattern: only below its folder, anchored there.
    if (relative.size() <= p.base.size() || relative.compare(0, p.base.size(), p.base) != 0) {
      return false;
    }
    relative.remove_prefix(p.base.size());
  }
  return GlobMatch(p.glob, p.anchored ? relative : name);
}

namespace {

// The last name of `relative`.
std::string_view LastName(std::string_view relative) {
  const std::size_t slash = relative.rfind('/');
  return slash == std::string_view::npos ? relative : relative.substr(slash + 1);
}

}  // namespace

std::optional<std::string_view> ExcludeRules::Match(std::string_view relative, bool is_folder,
                                                    std::size_t* globs_tried) const {
  const std::string_view name = LastName(relative);
  // Patterns given with Add come after every .gitignore's, and deeper files after outer ones.
  const Pattern* last = patterns_.Last(relative, name, is_folder, globs_tried);
  for (auto layer = nested_.rbegin(); last == nullptr && layer != nested_.rend(); ++layer) {
    last = layer->set.Last(relative, name, is_folder, globs_tried);
  }
  if (last == nullptr || last->negated) return std::nullopt;
  return last->text;
}

std::optional<std::string_view> ExcludeRules::MatchEachInOrder(std::string_view relative,
                                                               bool is_folder) const {
  const std::string_view name = LastName(relative);
  std::optional<std::string_view> verdict;
  auto apply = [&](const PatternSet& set) {
    for (const Pattern& p : set.patterns()) {
      if (Applies(p, relative, name, is_folder)) {
        verdict = p.negated ? std::nullopt : std::optional<std::string_view>(p.text);
      }
    }
  };
  for (const Layer& layer : nested_) apply(layer.set);
  apply(patterns_);
  return verdict;
}

std::optional<ExcludeKind> ExcludeRules::KindOf(std::string_view reported) const {
  if (std::optional<ExcludeKind> kind = patterns_.KindOf(reported)) return kind;
  for (auto layer = nested_.rbegin(); layer != nested_.rend(); ++layer) {
    if (std::optional<ExcludeKind> kind = layer->set.KindOf(reported)) return kind;
  }
  return std::nullopt;
}

std::string_view NextPatternLine(std::string_view& text) {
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
    return line;
  }
  return {};
}

std::vector<std::string> PatternLines(std::string_view text, std::size_t limit) {
  std::vector<std::string> lines;
  while (lines.size() < limit) {
    const std::string_view line = NextPatternLine(text);
    if (line.empty()) break;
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
