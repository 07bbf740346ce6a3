#include "drop/folder_tree.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "drop/dropped_file_class.h"
#include "drop/gitignore_files.h"
#include "drop/messages.h"
#include "drop/new_name.h"
#include "engine/convert_file.h"
#include "engine/convert_name.h"
#include "engine/format_text.h"

namespace zandrel {
namespace {

// One folder being walked: its path and its entries, listed whole before anything was created.
struct Level {
  std::string path;
  std::vector<FolderEntry> entries;
  std::size_t next = 0;
  std::string mirror;  // its new folder; empty when its name did not convert or was refused
  bool fresh = false;  // the new folder was created by this batch
  // The new names given to entries so far (folded where names ignore case), with their source.
  std::unordered_map<std::string, std::string> taken;
};

class TreeWalk {
 public:
  TreeWalk(const DropContext& context, const std::string& parent_prefix,
           const std::string& folder_path, std::string_view to, std::string_view from)
      : context_(context),
        options_(context.options ? *context.options : kTableRules),
        engine_{context.fs, context.host, options_.forms},
        rules_(context.fs.Rules()),
        prefix_(parent_prefix),
        root_(folder_path),
        to_(to),
        from_(from),
        separator_(rules_.separator) {}

  FolderTreeResult Run() {
    if (const int r = EnterRoot(); r < 0) return Stopped(r);
    while (!levels_.empty()) {
      if (StopRequested()) return Stopped(-1);
      Level& level = levels_.back();
      if (level.next == level.entries.size()) {
        levels_.pop_back();
        continue;
      }
      const FolderEntry& entry = level.entries[level.next++];
      if (entry.name == "." || entry.name == "..") continue;
      if (!entry.refused.ok()) {
        Report(entry.refused);
        ++result_.skipped;
        continue;
      }
      std::string entry_path = level.path;
      entry_path += separator_;
      entry_path += entry.name;
      // An output of this walk (or a file it overwrote) met in a folder listed after it was
      // written; the listing's identity is confirmed by the path's own.
      if (entry.kind != EntryKind::kOther && created_.count(entry.id) && IsCreated(entry_path)) {
        continue;
      }
      if (Excluded(entry_path, entry.kind == EntryKind::kFolder)) continue;
      if (entry.kind == EntryKind::kFolder) {
        EnterFolder(entry_path, entry.name);  // grows levels_: `level`, `entry` are not used after
      } else if (entry.kind == EntryKind::kFile) {
        if (const int r = VisitFile(level, entry_path, entry.name); r < 0) return Stopped(r);
      } else {
        LeaveOut(entry_path, LeftOutReason::kNotRegular, {});
      }
    }
    result_.result = count_;  // only a stopped batch hands on what it created
    return std::move(result_);
  }

 private:
  static const DropOptions kTableRules;

  FolderTreeResult Stopped(int r) {
    result_.result = r;
    result_.created = created_log_.Entries();
    return std::move(result_);
  }

  bool StopRequested() const {
    return context_.stop != nullptr && context_.stop->load(std::memory_order_relaxed);
  }

  void LeaveOut(const std::string& path, LeftOutReason reason, std::string_view detail) {
    ++result_.skipped;
    context_.host.LeftOut(path, reason, detail);
  }

  // True, after reporting it, when an exclude pattern leaves out `path`.
  bool Excluded(const std::string& path, bool is_folder) {
    if (options_.exclude.empty()) return false;
    std::string relative = path.substr(root_.size() + 1);
    if (separator_ != '/') {
      for (char& c : relative) c = c == separator_ ? '/' : c;
    }
    const auto pattern = options_.exclude.Match(relative, is_folder);
    if (!pattern) return false;
    LeaveOut(path, LeftOutReason::kExcluded, *pattern);
    return true;
  }

  // The new name of `name`, which `level` holds: nullopt, after saying why, when it does not
  // convert (left out), is no name (a failure) or is the new name of an earlier entry too.
  std::optional<std::string> NewName(Level& level, const std::string& path, const std::string& name,
                                     bool is_folder) {
    std::string converted;
    if (level.mirror.empty() || ConvertName(context_.host, name, to_, from_, converted,
                                            rules_.code_page, options_.forms) != 0) {
      if (!is_folder) LeaveOut(path, LeftOutReason::kNameRefused, {});
      return std::nullopt;
    }
    const FsAction action = is_folder ? FsAction::kCreateFolder : FsAction::kWrite;
    if (const std::string_view why = NewNameRefusal(converted); !why.empty()) {
      Report(Status(action, FsCode::kSystem, path, FormatText(why, {converted})));
      return std::nullopt;
    }
    const auto [taken, fresh] = level.taken.try_emplace(FoldedName(converted, rules_), name);
    if (!fresh) {
      Report(Status(action, FsCode::kSystem, level.mirror + separator_ + converted,
                    FormatText(drop_text::kTwoSourcesReason,
                               {level.path + separator_ + taken->second, path})));
      return std::nullopt;
    }
    return converted;
  }

  // Lists the dropped folder and creates its mirror beside it; < 0 when the batch must not run:
  // -2 (refused) when the mirror would be the folder itself or a link, -1 when the user keeps an
  // existing mirror from being written into.
  int EnterRoot() {
    auto entries = List(root_);
    const std::size_t sep = FindLastChar(root_, separator_, rules_.code_page);
    const std::string name = root_.substr(sep + 1);
    std::string converted;
    std::string mirror;
    if (ConvertName(context_.host, name, to_, from_, converted, rules_.code_page, options_.forms) ==
        0) {
      if (const std::string_view why = NewNameRefusal(converted); !why.empty()) {
        context_.host.Notice(
            FormatText(drop_text::kMirrorNameRefusedNotice, {root_, FormatText(why, {converted})}));
        return -2;
      }
      mirror = prefix_ + separator_ + converted;
      result_.mirror = mirror;
    }
    bool fresh = false;
    if (!mirror.empty()) {
      const auto source = context_.fs.Query(root_);
      const auto there = context_.fs.QueryEntry(mirror);
      if (mirror == root_ || FoldedName(mirror, rules_) == FoldedName(root_, rules_) ||
          (there && source && there->id == source->id)) {
        context_.host.Notice(
            FormatText(drop_text::kMirrorIsSourceNotice,
                       {root_, from_, from_, prefix_ + separator_ + std::string(from_)}));
        return -2;
      }
      // Attempted even where something stands, as every folder is (a preview says so too).
      if (const Status made = context_.fs.CreateFolder(mirror); made.ok()) {
        Remember(mirror, true, true);
        fresh = true;
      } else if (made.code() != FsCode::kExists) {
        Report(made);
      } else if (!there || there->kind != EntryKind::kFolder) {
        context_.host.Notice(FormatText(drop_text::kMirrorNotAFolderNotice, {mirror}));
        return -2;
      } else if (!context_.host.ConfirmMirrorOverwrite(mirror)) {
        return -1;
      }
      context_.host.Progress(++count_);
    }
    Push(root_, std::move(entries), std::move(mirror), fresh);
    return 0;
  }

  // Lists the source folder, then creates its new folder (counted whether or not that succeeds;
  // listed first, so a new folder inside it is not walked). The contents are walked even when
  // the folder's name was refused; they are then left out.
  void EnterFolder(const std::string& path, const std::string& name) {
    auto entries = List(path);
    std::string mirror;
    bool fresh = false;
    if (auto converted = NewName(levels_.back(), path, name, true)) {
      mirror = levels_.back().mirror + separator_ + *converted;
      if (const Status made = context_.fs.CreateFolder(mirror); made.ok()) {
        Remember(mirror, true, true);
        fresh = true;
      } else if (made.code() != FsCode::kExists) {
        Report(made);
      }
      // An existing folder is mirrored into as it is; what is written below a link or a file
      // standing there is refused by the file system, which never follows a link on the way.
      context_.host.Progress(++count_);
    }
    Push(path, std::move(entries), std::move(mirror), fresh);
  }

  // The entries of the folder `path`, whose .gitignore (when asked for) adds its patterns.
  StatusOr<std::vector<FolderEntry>> List(const std::string& path) {
    auto entries = context_.fs.ListFolder(path);
    if (options_.gitignore && entries) {
      LoadGitignore(context_.fs, context_.host, root_, path, *entries, options_.exclude);
    }
    return entries;
  }

  // Walks the listed folder `path` next, its outputs going to `mirror`; a listing that failed is
  // reported instead.
  void Push(const std::string& path, StatusOr<std::vector<FolderEntry>> entries, std::string mirror,
            bool fresh) {
    if (entries) {
      levels_.push_back({path, std::move(*entries), 0, std::move(mirror), fresh, {}});
    } else {
      Report(entries.status());
    }
  }

  void Report(const Status& failure) {
    ++result_.failures;
    context_.host.ReportFailure(failure);
  }

  bool IsCreated(const std::string& path) {
    const auto info = context_.fs.Query(path);
    return info && created_.count(info->id);
  }

  // Notes what the walk made at `new_path`, so that it is never taken for a source; `fresh` when
  // nothing was there before (kept with its size and change time, for a later removal).
  void Remember(const std::string& new_path, bool folder, bool fresh) {
    const auto info = context_.fs.QueryEntry(new_path);
    if (!info) return;
    created_.insert(info->id);
    if (fresh) created_log_.Add(new_path, folder, *info);
  }

  // True when nothing is at `path` yet, so that what is written there is this batch's own.
  bool Vacant(const std::string& path) { return !context_.fs.QueryEntry(path); }

  // Vacant() of an output of `level`, without asking the system when it goes straight into a
  // folder this batch created (where only this batch can have written).
  bool OutputVacant(const Level& level, const std::string& new_path) {
    return level.fresh || Vacant(new_path);
  }

  // What the file at `path`, whose new path is `new_path`, becomes.
  FileClass Classify(const std::string& path, const std::string& new_path) {
    const StatusOr<FileClass> decided = DroppedFileClass(context_, path, new_path);
    if (!decided) {
      Report(decided.status());
      ++result_.skipped;
      return FileClass::kUnknown;
    }
    if (*decided == FileClass::kUnknown) {
      LeaveOut(path, LeftOutReason::kUnlisted, ExtensionOf(path, separator_, rules_.code_page));
    }
    return *decided;
  }

  int VisitFile(Level& level, const std::string& path, const std::string& name) {
    const std::optional<std::string> converted = NewName(level, path, name, false);
    if (!converted) return 0;
    const std::string new_path = level.mirror + separator_ + *converted;
    switch (Classify(path, new_path)) {
      case FileClass::kConvert: {
        const bool fresh = OutputVacant(level, new_path);
        ConvertResult r = ConvertFileContentsInto(engine_, new_path, path, to_, from_);
        if (!r.notice.ok()) context_.host.Remark(r.notice);
        if (r.result < 0) {
          if (!r.failure.ok()) {
            Report(r.failure);
            result_.stop = std::move(r.failure);
          }
          NoteStop(new_path, fresh, r.result);
          return r.result;
        }
        Remember(new_path, false, fresh);
        ++result_.converted;
        context_.host.Progress(++count_);
        break;
      }
      case FileClass::kCopy: {
        const bool fresh = OutputVacant(level, new_path);
        if (const Status copied = context_.fs.CopyFile(path, new_path); copied.ok()) {
          Remember(new_path, false, fresh);
          ++result_.copied;
        } else {
          // A copy that failed halfway may leave a file this batch made.
          if (fresh && !Vacant(new_path)) Remember(new_path, false, true);
          Report(copied);
        }
        context_.host.Progress(++count_);
        break;
      }
      case FileClass::kUnknown:
        break;
    }
    return 0;
  }

  // Records the new file a stopped conversion leaves at `new_path`, if any (a file that existed
  // is left as it was).
  void NoteStop(const std::string& new_path, bool fresh, int result) {
    if (result == -2 || !fresh || Vacant(new_path)) return;  // refused, kept, or never opened
    result_.partial = new_path;
    Remember(new_path, false, true);
    result_.partial_created = true;
  }

  const DropContext& context_;
  DropOptions options_;  // a copy: the .gitignore files met add to its patterns
  EngineContext engine_;
  PathRules rules_;
  const std::string& prefix_;
  const std::string& root_;
  std::string_view to_, from_;
  char separator_;
  std::vector<Level> levels_;
  std::unordered_set<FileId, FileIdHash> created_;
  int count_ = 0;
  FolderTreeResult result_;
  CreatedLog created_log_;
};

const DropOptions TreeWalk::kTableRules{};

}  // namespace

FolderTreeResult ConvertFolderTree(const DropContext& context, const std::string& parent_prefix,
                                   const std::string& folder_path, std::string_view to,
                                   std::string_view from) {
  // A search path that ends in a separator (a root) or names no folder yields nothing.
  const PathRules rules = context.fs.Rules();
  if (folder_path.empty() ||
      FindLastChar(folder_path, rules.separator, rules.code_page) == folder_path.size() - 1 ||
      !context.fs.IsFolder(folder_path)) {
    FolderTreeResult nothing;
    ConvertName(context.host, folder_path, to, from, nothing.mirror,
                rules.code_page);  // shown as it would be
    return nothing;
  }
  return TreeWalk(context, parent_prefix, folder_path, to, from).Run();
}

}  // namespace zandrel
