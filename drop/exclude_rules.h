#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zandrel {

// Paths left out of a folder mirror, in gitignore's pattern syntax: `*` and `?` within one name,
// `[...]` classes, `**` across folders, a trailing `/` for folders only, a leading or inner `/`
// anchoring the pattern at the dropped folder, `!` taking a path back in, `\` quoting the next
// character. Later patterns win; nothing below an excluded folder is taken back.
class ExcludeRules {
 public:
  // Adds a pattern; false, adding nothing, when it names no path (empty, or only "/" or "!").
  bool Add(std::string_view pattern);
  bool empty() const { return patterns_.empty(); }

  // The pattern that leaves out `relative` ('/'-separated, below the dropped folder), a folder
  // when `is_folder`; nullopt when it stays in.
  std::optional<std::string_view> Match(std::string_view relative, bool is_folder) const;

 private:
  struct Pattern {
    std::string text;       // as given, for reports
    std::string glob;       // without the leading '!', anchoring '/' and trailing '/'
    bool negated = false;
    bool folders_only = false;
    bool anchored = false;  // matched against the whole relative path, else against its name
  };
  std::vector<Pattern> patterns_;
};

// The folders of version control systems: .git, .svn, .hg, .bzr and CVS.
void AddVersionControlFolders(ExcludeRules& rules);

// Build output and editor state of Visual Studio and CMake: .vs, Debug, Release, x64, ipch and
// CMake's build folders, *.user, *.aps, *.sdf, *.VC.db, *.obj, *.pch, *.ilk, *.pdb and the like.
void AddBuildOutput(ExcludeRules& rules);

// True when `text` matches the glob `glob`: `*` and `?` never match '/', `**` as a whole path
// component matches any number of folders, `[...]` (with `!` or `^` to negate, and ranges).
bool GlobMatch(std::string_view glob, std::string_view text);

}  // namespace zandrel
