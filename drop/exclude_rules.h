#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "settings/pattern_limit.h"

namespace zandrel {

// Where an exclude pattern came from.
enum class ExcludeKind {
  kPattern,         // given one by one
  kPatternFile,     // read from a file of patterns
  kBuildOutput,     // AddBuildOutput
  kVersionControl,  // AddVersionControlFolders
  kGitignore,       // a .gitignore file of the dropped tree
};

// Paths left out of a folder mirror, in gitignore's pattern syntax: `*` and `?` within one name,
// `[...]` classes, `**` across folders, a trailing `/` for folders only, a leading or inner `/`
// anchoring the pattern at the dropped folder, `!` taking a path back in, `\` quoting the next
// character. Later patterns win, and patterns given with Add win over those of .gitignore files;
// nothing below an excluded folder is taken back. Literal names and paths and "*.ext" patterns
// are looked up by name, path or extension; only the other patterns are tried one by one.
class ExcludeRules {
 public:
  // Adds a pattern; false, adding nothing, when it names no path (empty, or only "/" or "!").
  bool Add(std::string_view pattern, ExcludeKind kind = ExcludeKind::kPattern);
  // Adds the patterns of the .gitignore file in `folder` ('/'-separated below the dropped folder,
  // "" for the dropped folder itself), holding `text`: they apply below `folder` only, anchored
  // there, and are reported as "FOLDER/.gitignore: PATTERN". Lines that name no path are skipped.
  // Folders come in the order of a depth-first walk: adding one drops the patterns of the folders
  // that are not above it, since no path below them comes again. Takes the first
  // kMaxPatternsPerFile patterns and returns how many more there were, ignored.
  std::size_t AddGitignore(std::string_view folder, std::string_view text);
  bool empty() const { return patterns_.empty() && nested_.empty(); }

  // The pattern that leaves out `relative` ('/'-separated, below the dropped folder), a folder
  // when `is_folder`; nullopt when it stays in. Adds to `*globs_tried`, when given, how many
  // patterns were matched as globs (the looked-up ones are not counted).
  std::optional<std::string_view> Match(std::string_view relative, bool is_folder,
                                        std::size_t* globs_tried = nullptr) const;
  // Match's answer found by trying every pattern in order, none looked up: its reference in tests.
  std::optional<std::string_view> MatchEachInOrder(std::string_view relative, bool is_folder) const;

  // The kind of the pattern Match reported as `reported`, when these rules hold it.
  std::optional<ExcludeKind> KindOf(std::string_view reported) const;

 private:
  struct Pattern {
    std::string text;  // as given, for reports
    std::string glob;  // without the leading '!', anchoring '/' and trailing '/'
    std::string base;  // "FOLDER/" of a .gitignore's pattern, below which it applies
    ExcludeKind kind = ExcludeKind::kPattern;
    bool negated = false;
    bool folders_only = false;
    bool anchored = false;  // matched against the whole relative path, else against its name
  };
  // Patterns in the order added, with the literal and "*.ext" ones indexed by what they match.
  class PatternSet {
   public:
    void Add(Pattern pattern);
    bool empty() const { return patterns_.empty(); }
    const std::vector<Pattern>& patterns() const { return patterns_; }
    // The last pattern that matches `relative` (whose last name is `name`); null when none does.
    const Pattern* Last(std::string_view relative, std::string_view name, bool is_folder,
                        std::size_t* globs_tried) const;
    // The kind of the last pattern reported as `text`.
    std::optional<ExcludeKind> KindOf(std::string_view text) const;

   private:
    // Positions of patterns, ascending, by the name, path or extension they match: one map for
    // patterns of any path, one for those of folders only.
    using Buckets = std::unordered_map<std::string, std::vector<std::size_t>>;
    struct Lookup {
      Buckets any, folders;
    };
    std::vector<Pattern> patterns_;
    Lookup names_;       // literal names, matched against a path's last name
    Lookup paths_;       // anchored literals, by the whole relative path (the base included)
    Lookup extensions_;  // "*.ext", by ".ext"
    std::vector<std::size_t> tried_;                      // the other patterns, ascending
    std::unordered_map<std::string, ExcludeKind> kinds_;  // by text, the last added of each
  };

  static std::optional<Pattern> Parse(std::string_view pattern);
  // True when `p` matches `relative` (whose last name is `name`), a folder when `is_folder`.
  static bool Applies(const Pattern& p, std::string_view relative, std::string_view name,
                      bool is_folder);

  // The patterns of one .gitignore file, which apply below `base` ("FOLDER/", or "").
  struct Layer {
    std::string base;
    PatternSet set;
  };

  PatternSet patterns_;
  std::vector<Layer> nested_;  // one per .gitignore file, outer folders first
};

// The lines of a file of patterns in gitignore's syntax that hold a pattern: blank lines and
// "#" comments skipped, a "\r" before the line end and unquoted trailing blanks trimmed; the
// first `limit` of them.
std::vector<std::string> PatternLines(std::string_view text,
                                      std::size_t limit = static_cast<std::size_t>(-1));
// The next line of PatternLines in `text`, which loses it and the lines before it; empty at the
// end.
std::string_view NextPatternLine(std::string_view& text);

// The folders of version control systems: .git, .svn, .hg, .bzr and CVS.
void AddVersionControlFolders(ExcludeRules& rules);

// The patterns of AddBuildOutput, in their order.
std::span<const char* const> BuildOutputPatterns();

// Build output and editor state of Visual Studio and CMake: .vs, Debug, Release, x64, ipch and
// CMake's build folders, *.user, *.aps, *.sdf, *.VC.db, *.obj, *.pch, *.ilk, *.pdb and the like.
void AddBuildOutput(ExcludeRules& rules);

// True when `text` matches the glob `glob`: `*` and `?` never match '/', `**` as a whole path
// component matches any number of folders, `[...]` (with `!` or `^` to negate, and ranges).
bool GlobMatch(std::string_view glob, std::string_view text);

}  // namespace zandrel
