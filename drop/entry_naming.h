#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "drop/drop_files.h"
#include "drop/git_index.h"
#include "drop/in_turn_commit.h"
#include "drop/walk_level.h"
#include "drop/walk_record.h"
#include "settings/file_types.h"

namespace zandrel {

// Whether an exclude pattern leaves out an entry, and for a folder walked only for the files git
// tracks in it, the .gitignore pattern that ignores the rest of it.
struct Exclusion {
  bool excluded = false;
  std::string ignored_by;
};

// The naming and classifying of one entry of a folder batch: its new name, whether a pattern
// leaves it out, what a file becomes, a mirror folder's bits and a link's new target. What it
// refuses or leaves out is told through the record, in its turn.
class EntryNaming {
 public:
  // Names with `dialogs` (the walk's host, in turn) asked about variants, the replacement `to`
  // for `from`, as `options` (its patterns growing as .gitignore files are met) and `tracked`
  // say, below the dropped folder `root`.
  EntryNaming(UserDialogs& dialogs, WalkRecord& record, InTurnCommit& commit,
              const DropContext& context, const DropOptions& options, const TrackedFiles& tracked,
              const std::string& root, std::string_view to, std::string_view from)
      : dialogs_(dialogs),
        record_(record),
        commit_(commit),
        context_(context),
        options_(options),
        tracked_(tracked),
        rules_(context.fs.Rules()),
        root_(root),
        to_(to),
        from_(from),
        separator_(rules_.separator) {}

  // True when the entry `name` of `level` is copied as it is: it is a folder of version control,
  // a .git link file, or below such a folder.
  static bool KeptWhole(const Level& level, const std::string& name, bool is_folder);
  // The permission bits a mirror folder of the source folder `info` gets: the source's, and the
  // owner's all, so that the batch can fill it (the umask narrows them as it narrows files');
  // the owner's only when the source is no folder now.
  static unsigned FolderBits(const std::optional<PathInfo>& info);

  // Whether an exclude pattern leaves out `path`, an entry of `level` (told as left out). A
  // .gitignore pattern never leaves out a file git tracks; a folder holding one is walked, with
  // the pattern in `ignored_by` for the rest of what it holds.
  Exclusion Excluded(const Level& level, const std::string& path, bool is_folder);
  // The new name of `name`, which `level` holds: nullopt, after saying why, when it does not
  // convert (left out), is no name (a failure) or is the new name of an earlier entry too.
  std::optional<std::string> NewName(Level& level, const std::string& path, const std::string& name,
                                     bool is_folder);
  // What the file at `path`, whose new path is `new_path`, becomes: a copy in a folder of version
  // control (or a .git link file), else what its type and the options say; kUnknown when it is
  // left out, or when the batch stopped at a file before it (the attempt's flow).
  Attempt<FileClass> Classify(const Level& level, const std::string& path, const std::string& name,
                              const std::string& new_path);
  // The target text the mirror's link of the link at `path` gets, `mirror` being the dropped
  // folder's: one that leads inside the dropped folder (absolute, or relative without leaving it
  // on the way) has each component converted as a name is, so that it leads to the mirror's
  // entry; any other stays as it is.
  std::string LinkTarget(const std::string& path, const std::string& target,
                         const std::string& mirror);

 private:
  UserDialogs& dialogs_;
  WalkRecord& record_;
  InTurnCommit& commit_;
  const DropContext& context_;
  const DropOptions& options_;
  const TrackedFiles& tracked_;
  PathRules rules_;
  const std::string& root_;
  std::string_view to_, from_;
  char separator_;
};

}  // namespace zandrel
