#include "drop/folder_tree.h"

#include <unordered_set>
#include <vector>

#include "drop/dropped_file_class.h"
#include "engine/convert_file.h"
#include "engine/convert_name.h"

namespace zandrel {
namespace {

// One folder being walked: its path and its entries, listed whole before anything was created.
struct Level {
  std::string path;
  std::vector<FolderEntry> entries;
  std::size_t next = 0;
  std::string fresh_mirror;  // its new folder, when this batch created it (else empty)
};

class TreeWalk {
 public:
  TreeWalk(const DropContext& context, const std::string& parent_prefix,
           const std::string& folder_path, std::string_view to, std::string_view from)
      : context_(context),
        options_(context.options ? *context.options : kTableRules),
        engine_{context.fs, context.host},
        prefix_(parent_prefix),
        root_(folder_path),
        to_(to),
        from_(from),
        separator_(context.fs.Rules().separator) {}

  FolderTreeResult Run() {
    EnterFolder(root_);
    while (!levels_.empty()) {
      if (StopRequested()) return Stopped(-1);
      Level& level = levels_.back();
      if (level.next == level.entries.size()) {
        levels_.pop_back();
        continue;
      }
      const FolderEntry& entry = level.entries[level.next++];
      if (entry.name == "." || entry.name == "..") continue;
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
        EnterFolder(entry_path);  // may grow levels_: `level` and `entry` are not used after
      } else if (entry.kind == EntryKind::kFile) {
        if (const int r = VisitFile(entry_path); r < 0) return Stopped(r);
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

  // The new path of `entry_path`, when it lies below the prefix and its name converts.
  bool NewPath(const std::string& entry_path, std::string& new_path) {
    if (entry_path.compare(0, prefix_.size(), prefix_) != 0) return false;
    std::string converted;
    if (ConvertName(context_.host, std::string_view(entry_path).substr(prefix_.size()), to_, from_,
                    converted, context_.fs.Rules().code_page) != 0) {
      return false;
    }
    new_path = prefix_ + converted;
    return true;
  }

  // Lists the source folder, then creates its new folder (counted whether or not that succeeds;
  // listed first, so a new folder inside it is not walked). The contents are walked even when
  // the folder's name was refused.
  void EnterFolder(const std::string& path) {
    auto entries = context_.fs.ListFolder(path);
    std::string new_path;
    std::string fresh_mirror;
    if (NewPath(path, new_path)) {
      // An existing folder is mirrored into as it is.
      if (const Status made = context_.fs.CreateFolder(new_path); made.ok()) {
        Remember(new_path, true, true);
        fresh_mirror = new_path;
      } else if (made.code() != FsCode::kExists) {
        Report(made);
      } else if (levels_.empty()) {
        context_.host.ConfirmMirrorOverwrite(new_path);
      }
      context_.host.Progress(++count_);
    }
    if (entries) {
      levels_.push_back({path, std::move(*entries), 0, std::move(fresh_mirror)});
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
  // nothing was there before.
  void Remember(const std::string& new_path, bool folder, bool fresh) {
    const auto info = context_.fs.Query(new_path);
    if (!info) return;
    created_.insert(info->id);
    if (fresh) created_log_.Add(new_path, folder, info->id);
  }

  // True when nothing is at `path` yet, so that what is written there is this batch's own.
  bool Vacant(const std::string& path) { return !context_.fs.QueryEntry(path); }

  // Vacant() of an output of the folder being walked, without asking the system when it goes
  // straight into a folder this batch created (where only this batch can have written).
  bool OutputVacant(const std::string& new_path) {
    const std::string& mirror = levels_.back().fresh_mirror;
    const std::size_t m = mirror.size();
    if (m > 0 && new_path.size() > m + 1 && new_path.compare(0, m, mirror) == 0 &&
        new_path[m] == separator_ && new_path.find(separator_, m + 1) == std::string::npos) {
      return true;
    }
    return Vacant(new_path);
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
      LeaveOut(path, LeftOutReason::kUnlisted,
               ExtensionOf(path, separator_, context_.fs.Rules().code_page));
    }
    return *decided;
  }

  int VisitFile(const std::string& path) {
    std::string new_path;
    if (!NewPath(path, new_path)) {
      LeaveOut(path, LeftOutReason::kNameRefused, {});
      return 0;
    }
    switch (Classify(path, new_path)) {
      case FileClass::kConvert: {
        const bool fresh = OutputVacant(new_path);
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
        const bool fresh = OutputVacant(new_path);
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

  // Records the file a stopped conversion leaves at `new_path`, if any.
  void NoteStop(const std::string& new_path, bool fresh, int result) {
    if (result == -2 || Vacant(new_path)) return;  // refused before opening, or never opened
    result_.partial = new_path;
    if (fresh) {
      Remember(new_path, false, true);
      result_.partial_created = true;
    }
  }

  const DropContext& context_;
  const DropOptions& options_;
  EngineContext engine_;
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
  if (folder_path.empty() || folder_path.back() == context.fs.Rules().separator ||
      !context.fs.IsFolder(folder_path)) {
    return {};
  }
  return TreeWalk(context, parent_prefix, folder_path, to, from).Run();
}

}  // namespace zandrel
