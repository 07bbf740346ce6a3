#include "drop/folder_tree.h"

#include <unordered_set>
#include <vector>

#include "engine/convert_file.h"
#include "engine/convert_name.h"

namespace zandrel {
namespace {

// One folder being walked: its path and its entries, listed whole before anything was created.
struct Level {
  std::string path;
  std::vector<FolderEntry> entries;
  std::size_t next = 0;
};

class TreeWalk {
 public:
  TreeWalk(const DropContext& context, const std::string& parent_prefix, std::string_view to,
           std::string_view from)
      : context_(context),
        engine_{context.fs, context.host},
        prefix_(parent_prefix),
        to_(to),
        from_(from),
        separator_(context.fs.Rules().separator) {}

  FolderTreeResult Run(const std::string& folder_path) {
    EnterFolder(folder_path);
    while (!levels_.empty()) {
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
      if (entry.kind == EntryKind::kFolder) {
        EnterFolder(entry_path);  // may grow levels_: `level` and `entry` are not used after
      } else if (entry.kind == EntryKind::kFile) {
        if (const int r = VisitFile(entry_path); r < 0) {
          result_.result = r;
          return std::move(result_);
        }
      }
    }
    result_.result = count_;
    return std::move(result_);
  }

 private:
  // The new path of `entry_path`, when it lies below the prefix and its name converts.
  bool NewPath(const std::string& entry_path, std::string& new_path) {
    if (entry_path.compare(0, prefix_.size(), prefix_) != 0) return false;
    std::string converted;
    if (ConvertName(context_.host, std::string_view(entry_path).substr(prefix_.size()), to_, from_,
                    converted) != 0) {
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
    if (NewPath(path, new_path)) {
      // An existing folder is mirrored into as it is.
      if (const Status made = context_.fs.CreateFolder(new_path); made.ok()) {
        Remember(new_path);
      } else if (made.code() != FsCode::kExists) {
        Report(made);
      }
      context_.host.Progress(++count_);
    }
    if (entries) {
      levels_.push_back({path, std::move(*entries), 0});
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

  // Notes what the walk made at `new_path`, so that it is never taken for a source.
  void Remember(const std::string& new_path) {
    if (const auto info = context_.fs.Query(new_path)) created_.insert(info->id);
  }

  int VisitFile(const std::string& path) {
    std::string new_path;
    if (!NewPath(path, new_path)) {
      ++result_.skipped;
      return 0;
    }
    switch (ClassifyFile(context_.file_types, new_path, context_.fs.Rules().code_page)) {
      case FileClass::kConvert: {
        ConvertResult r = ConvertFileContentsInto(engine_, new_path, path, to_, from_);
        if (r.result < 0) {
          if (!r.failure.ok()) {
            Report(r.failure);
            result_.stop = std::move(r.failure);
          }
          return r.result;
        }
        Remember(new_path);
        ++result_.converted;
        context_.host.Progress(++count_);
        break;
      }
      case FileClass::kCopy:
        if (const Status copied = context_.fs.CopyFile(path, new_path); copied.ok()) {
          Remember(new_path);
          ++result_.copied;
        } else {
          Report(copied);
        }
        context_.host.Progress(++count_);
        break;
      case FileClass::kUnknown:
        ++result_.skipped;
        break;
    }
    return 0;
  }

  const DropContext& context_;
  EngineContext engine_;
  const std::string& prefix_;
  std::string_view to_, from_;
  char separator_;
  std::vector<Level> levels_;
  std::unordered_set<FileId, FileIdHash> created_;
  int count_ = 0;
  FolderTreeResult result_;
};

}  // namespace

FolderTreeResult ConvertFolderTree(const DropContext& context, const std::string& parent_prefix,
                                   const std::string& folder_path, std::string_view to,
                                   std::string_view from) {
  // A search path that ends in a separator (a root) or names no folder yields nothing.
  if (folder_path.empty() || folder_path.back() == context.fs.Rules().separator ||
      !context.fs.IsFolder(folder_path)) {
    return {};
  }
  return TreeWalk(context, parent_prefix, to, from).Run(folder_path);
}

}  // namespace zandrel
