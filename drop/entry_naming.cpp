/*
 * Decides how a walked entry appears in the mirror: whether a pattern drops it, its new name, a
 * file's class, a folder's permission bits or a link's target. The answers depend on the entry's
 * Level: ignored_by applies a .gitignore match to what a folder holds, whole keeps names and
 * contents as they are, and taken remembers the names already given out. Classify needs the
 * entry's new path, so NewName has to come first.
 */
#include "drop/entry_naming.h"

#include <algorithm>

#include "drop/dropped_file_class.h"
#include "drop/messages.h"
#include "drop/new_name.h"
#include "drop/version_control.h"
#include "engine/convert_name.h"
#include "engine/format_text.h"

namespace zandrel {

bool EntryNaming::KeptWhole(const Level& level, const std::string& name, bool is_folder) {
  return level.whole || (IsVersionControlName(name) && (is_folder || name == ".git"));
}

unsigned EntryNaming::FolderBits(const std::optional<PathInfo>& info) {
  if (!info || info->kind != EntryKind::kFolder) return 0700;
  // A read-only source folder of 0555 becomes 0755; bits above 0777 are dropped.
  return (info->permissions & 0777) | 0700;
}

Exclusion EntryNaming::Excluded(const Level& level, const std::string& path, bool is_folder) {
  if (options_.exclude.empty() && level.ignored_by.empty()) return {};
  // Needs `path` to lie below root_: with root /a/src, /a/src/x/y becomes x/y.
  std::string relative = path.substr(root_.size() + 1);
  if (separator_ != '/') {
    for (char& c : relative) c = c == separator_ ? '/' : c;
  }
  std::optional<std::string_view> pattern = options_.exclude.Match(relative, is_folder);
  bool by_gitignore = pattern && options_.exclude.KindOf(*pattern) == ExcludeKind::kGitignore;
  // The folder's inherited pattern counts only when no pattern matches the entry itself.
  if (!pattern && !level.ignored_by.empty()) {
    pattern = level.ignored_by;
    by_gitignore = true;
  }
  if (!pattern) return {};
  // Git's index overrides .gitignore patterns only; any other exclude pattern drops tracked files
  // as well. A folder with tracked files below it is kept and hands its pattern on, so that its
  // untracked entries are still left out.
  if (by_gitignore && (is_folder ? tracked_.Below(relative) : tracked_.File(relative))) {
    if (is_folder) return {false, std::string(*pattern)};
    return {};
  }
  record_.LeaveOut(path, LeftOutReason::kExcluded, *pattern);
  return {true, {}};
}

std::optional<std::string> EntryNaming::NewName(Level& level, const std::string& path,
                                                const std::string& name, bool is_folder) {
  std::string converted;
  if (!level.mirror.empty() && KeptWhole(level, name, is_folder)) {
    // An empty level.mirror refuses the name before ConvertName runs, so no question about
    // variants is asked for it.
    converted = name;  // the history keeps its own names
  } else if (level.mirror.empty() ||
             ConvertName(dialogs_, name, to_, from_, converted, rules_.code_page, options_.forms,
                         options_.title) != 0) {
    if (!is_folder) record_.LeaveOut(path, LeftOutReason::kNameRefused, {});
    return std::nullopt;
  }
  const FsAction action = is_folder ? FsAction::kCreateFolder : FsAction::kWrite;
  if (const std::string_view why = NewNameRefusal(converted); !why.empty()) {
    record_.Report(Status(action, FsCode::kSystem, path, FormatText(why, {converted})));
    return std::nullopt;
  }
  // The key is the folded name, so names that the file system's rules treat as equal collide. The
  // first source keeps the name, and try_emplace leaves its entry in place for the message below.
  const auto [taken, fresh] = level.taken.try_emplace(FoldedName(converted, rules_), name);
  if (!fresh) {
    record_.Report(Status(
        action, FsCode::kSystem, level.mirror + separator_ + converted,
        FormatText(drop_text::kTwoSourcesReason, {level.path + separator_ + taken->second, path})));
    return std::nullopt;
  }
  return converted;
}

Attempt<FileClass> EntryNaming::Classify(const Level& level, const std::string& path,
                                         const std::string& name, const std::string& new_path) {
  if (KeptWhole(level, name, false)) return {FileClass::kCopy};
  Attempt<StatusOr<FileClass>> decided =
      commit_.Alone([&] { return DroppedFileClass(context_, path, new_path); });
  // The flow is tested before the value, so a stopped batch does not count this file as skipped.
  if (decided.flow != WalkFlow::kGoOn) return {FileClass::kUnknown, decided.flow};
  if (!decided.value) {
    record_.Report(decided.value.status());
    record_.Skipped();
    return {FileClass::kUnknown};
  }
  if (*decided.value == FileClass::kUnknown) {
    record_.LeaveOut(path, LeftOutReason::kUnlisted,
                     ExtensionOf(path, separator_, rules_.code_page));
  }
  return {*decided.value};
}

std::string EntryNaming::LinkTarget(const std::string& path, const std::string& target,
                                    const std::string& mirror) {
  std::string_view rest = target;
  std::string converted;
  // How deep below the dropped folder the way stands: the link's own folder first.
  std::size_t depth = 0;
  if (!target.empty() && target[0] == separator_) {
    if (target == root_) return mirror;
    // The separator test keeps /a/src2 from passing as a path inside /a/src.
    if (target.size() <= root_.size() || target.compare(0, root_.size(), root_) != 0 ||
        target[root_.size()] != separator_ || mirror.empty()) {
      return target;
    }
    rest.remove_prefix(root_.size() + 1);
    converted = mirror;
  } else {
    // For root /a/src and a link at /a/src/x/y/l, depth starts at 2. The target ../../z stays
    // inside and is converted, while ../../../z meets a third ".." at depth 0 and is returned
    // unchanged.
    for (std::size_t i = root_.size() + 1; i < path.size(); ++i) depth += path[i] == separator_;
  }
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find(separator_), rest.size());
    const std::string component(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (!converted.empty() && converted.back() != separator_) converted += separator_;
    if (component == "..") {
      if (depth == 0) return target;  // it leaves the dropped folder
      --depth;
    } else if (!component.empty() && component != ".") {
      ++depth;
    }
    std::string name;
    if (component.empty() || component == "." || component == ".." ||
        ConvertName(dialogs_, component, to_, from_, name, rules_.code_page, options_.forms) != 0) {
      // A component that does not convert keeps its old name, and the rest of the target is still
      // converted.
      name = component;
    }
    converted += name;
  }
  // The loop consumes a final separator without writing it, so x/ would otherwise lose its ending.
  if (!target.empty() && target.back() == separator_) converted += separator_;
  return converted;
}

}  // namespace zandrel
