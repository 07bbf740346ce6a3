#include "drop/folder_tree.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "drop/dropped_file_class.h"
#include "drop/file_id_set.h"
#include "drop/file_workers.h"
#include "drop/git_index.h"
#include "drop/gitignore_files.h"
#include "drop/messages.h"
#include "drop/new_name.h"
#include "drop/stale_sweep.h"
#include "drop/version_control.h"
#include "engine/case_forms.h"
#include "engine/convert_file.h"
#include "engine/convert_name.h"
#include "engine/find_bytes.h"
#include "engine/format_text.h"

namespace zandrel {
namespace {

// One folder being walked: its path and its entries, listed whole before anything was created.
struct Level {
  std::string path;
  std::vector<FolderEntry> entries;
  std::size_t next = 0;
  std::string mirror;        // its new folder; empty when its name did not convert or was refused
  bool fresh = false;        // the new folder was created by this batch
  std::uint64_t number = 0;  // its place in the walk: the folders entered before it
  // The new names given to entries so far (folded where names ignore case), with their source.
  std::unordered_map<std::string, std::string> taken;
  // A folder of version control or one below it: copied as it is, names and bytes unchanged,
  // with no pattern consulted (what it holds is the history, not the project's files).
  bool whole = false;
  // The .gitignore pattern that ignores this folder, walked only for the files git tracks in it:
  // what else it holds is left out by that pattern.
  std::string ignored_by;
};

// What one entry of the walk does to the host and the counts, held back while a file before it
// is still with a worker, and what it made ahead of its turn.
struct Step {
  std::vector<std::function<void()>> effects;  // in the order the walk met them
  std::shared_ptr<FileJob> job;                // the entry's file, converted or copied by a worker
  std::string made_folder;                     // a folder it created, removed when it is undone
};

// The entries walked but not committed yet, in walk order; empty when nothing is held back.
struct Pending {
  std::deque<Step> steps;
  bool committing = false;  // the front step is being committed: its effects take place now

  // Does `effect` now, or after the steps pending before it.
  void Do(std::function<void()> effect) {
    if (committing || steps.empty()) {
      effect();
    } else {
      steps.back().effects.push_back(std::move(effect));
    }
  }
};

// The host as the walk speaks to it: what it is told waits for the files pending before it;
// questions and exchanges, which come only once nothing is pending, go straight through.
class InTurnHost final : public DropHost {
 public:
  InTurnHost(DropHost& host, Pending& pending) : host_(host), pending_(pending) {}
  void ReadFields(DropFields& fields) override { host_.ReadFields(fields); }
  void AppendLog(std::string_view text) override { host_.AppendLog(text); }
  void Progress(const BatchProgress& progress) override {
    pending_.Do([this, progress] { host_.Progress(progress); });
  }
  void ReportFailure(const Status& failure) override {
    pending_.Do([this, failure] { host_.ReportFailure(failure); });
  }
  void Remark(const FileRemark& remark) override {
    pending_.Do([this, remark] { host_.Remark(remark); });
  }
  void LeftOut(const std::string& path, LeftOutReason reason, std::string_view detail) override {
    pending_.Do([this, path, reason, detail = std::string(detail)] {
      host_.LeftOut(path, reason, detail);
    });
  }
  void StaleTemporariesRemoved(const std::string& folder, std::size_t count) override {
    pending_.Do([this, folder, count] { host_.StaleTemporariesRemoved(folder, count); });
  }
  bool ConfirmMirrorOverwrite(const std::string& folder) override {
    return host_.ConfirmMirrorOverwrite(folder);
  }
  bool WantsVariantSites() const override { return host_.WantsVariantSites(); }
  void ShowVariantSite(const VariantSite& site) override { host_.ShowVariantSite(site); }
  std::optional<PromptChoice> VariantPrompt(std::string_view question) override {
    return host_.VariantPrompt(question);
  }
  void Notice(std::string_view text) override {
    pending_.Do([this, text = std::string(text)] { host_.Notice(text); });
  }

 private:
  DropHost& host_;
  Pending& pending_;
};

// Files handed to the workers ahead of the one being committed, per worker.
constexpr std::size_t kStepsPerWorker = 16;

class TreeWalk {
 public:
  TreeWalk(const DropContext& context, const std::string& parent_prefix,
           const std::string& folder_path, std::string_view to, std::string_view from)
      : context_(context),
        options_(context.options ? *context.options : kTableRules),
        host_(context.host, pending_),
        sweep_(context.fs, host_),
        engine_{context.fs, context.host, options_.forms, options_.legacy, options_.title},
        rules_(context.fs.Rules()),
        prefix_(parent_prefix),
        root_(folder_path),
        to_(to),
        from_(from),
        separator_(rules_.separator) {}

  // Memory that runs out stops the batch as a failed call does, what it made handed on.
  FolderTreeResult Run() {
    try {
      return Walk();
    } catch (const std::bad_alloc&) {
      return OutOfMemory();
    }
  }

 private:
  static const DropOptions kTableRules;

  // What the walk is making now: a file being written, or a folder made but not yet remembered.
  struct Making {
    std::string path;
    bool folder = false;
    bool fresh = false;  // nothing was there before
  };

  FolderTreeResult Walk() {
    if (const int r = EnterRoot(); r < 0) return Stopped(r);
    // Workers write only into a mirror this batch creates: nothing there can be replaced. The
    // forms' tally counts each file once, as it is converted: with forms the walk converts alone.
    if (options_.jobs > 1 && options_.forms.rule == FormsRule::kAsTyped && !levels_.empty() &&
        levels_.back().fresh) {
      workers_.emplace(context_.fs, options_.jobs, to_, from_, options_.legacy, options_.title,
                       context_.gate, context_.host.FixedAnswer());
      if (workers_->Threads() == 0) {
        workers_.reset();  // the system starts no thread: the walk goes one file at a time
      } else {
        window_ = kStepsPerWorker * static_cast<std::size_t>(workers_->Threads());
      }
    }
    while (!levels_.empty()) {
      if (context_.gate != nullptr) context_.gate->Pass();  // held: no entry is taken
      if (StopRequested()) {
        Undo();
        return Stopped(-1);
      }
      if (const int r = CommitReady(); r < 0) return Stopped(r);
      Level& level = levels_.back();
      if (level.next == level.entries.size()) {
        levels_.pop_back();
        continue;
      }
      const FolderEntry& entry = level.entries[level.next++];
      if (entry.name == "." || entry.name == "..") continue;
      if (!pending_.steps.empty()) pending_.steps.emplace_back();
      // A folder is listed as soon as it is entered; a file is counted done in its turn.
      if (entry.kind == EntryKind::kFolder) --folders_waiting_;
      if (entry.kind == EntryKind::kFile) Do([this] { ++files_done_; });
      if (!entry.refused.ok()) {
        Report(entry.refused);
        Do([this] { ++result_.skipped; });
        continue;
      }
      std::string entry_path = level.path;
      entry_path += separator_;
      entry_path += entry.name;
      // A link is never read through: it is made again in the mirror, as a link.
      if (entry.link) {
        std::string link_ignored_by;  // a link holds nothing below it
        if (level.whole || !Excluded(level, entry_path, false, link_ignored_by)) {
          if (const int r = VisitLink(level, entry_path, entry.name); r < 0) return Stopped(r);
        }
        continue;
      }
      // An output of this walk (or a file it overwrote) met in a folder listed after it was
      // written; the listing's identity is confirmed by the path's own.
      if (entry.kind != EntryKind::kOther && created_.count(entry.id) && IsCreated(entry_path)) {
        continue;
      }
      std::string ignored_by;
      if (!level.whole &&
          Excluded(level, entry_path, entry.kind == EntryKind::kFolder, ignored_by)) {
        continue;
      }
      if (entry.kind == EntryKind::kFolder) {
        // Grows levels_: `level`, `entry` are not used after.
        if (const int r = EnterFolder(entry_path, entry.name, std::move(ignored_by)); r < 0) {
          return Stopped(r);
        }
      } else if (entry.kind == EntryKind::kFile) {
        if (const int r = VisitFile(level, entry_path, entry.name); r < 0) return Stopped(r);
      } else {
        LeaveOut(entry_path, LeftOutReason::kNotRegular, {});
      }
    }
    if (const int r = Drain(); r < 0) return Stopped(r);
    result_.result = count_;  // only a stopped batch hands on what it created
    return std::move(result_);
  }

  // Ends the batch that ran out of memory: what it made ahead is taken back, what it was making
  // is listed, and the failure is reported.
  FolderTreeResult OutOfMemory() {
    Undo();
    if (making_ && making_->fresh) {
      const auto info = context_.fs.QueryEntry(making_->path);
      if (info && !created_.count(info->id)) {
        if (making_->folder) {
          Remember(making_->path, true, true);
        } else {
          NoteStop(making_->path, true, -1);
        }
      }
    }
    result_.stop =
        Status(FsAction::kConvert, FsCode::kSystem, root_, std::string(drop_text::kOutOfMemory));
    Report(result_.stop);
    return Stopped(-1);
  }

  FolderTreeResult Stopped(int r) {
    result_.result = r;
    result_.created = created_log_.Entries();
    return std::move(result_);
  }

  bool StopRequested() const {
    return context_.stop != nullptr && context_.stop->load(std::memory_order_relaxed);
  }

  // Does `effect` in its turn: now, or once the files pending before it are committed.
  void Do(std::function<void()> effect) { pending_.Do(std::move(effect)); }

  // One more folder or file created, told to the host in its turn.
  void Progress() {
    Do([this] {
      ++count_;
      context_.host.Progress(Counts());
    });
  }

  // The counts as they stand: the files listed so far grow until no listed folder waits.
  BatchProgress Counts() const {
    return {count_, files_done_, files_listed_, folders_waiting_ == 0};
  }

  void LeaveOut(const std::string& path, LeftOutReason reason, std::string_view detail) {
    Do([this] { ++result_.skipped; });
    host_.LeftOut(path, reason, detail);
  }

  // True, after reporting it, when an exclude pattern leaves out `path`, an entry of `level`. A
  // .gitignore pattern never leaves out a file git tracks; a folder holding one is walked, with
  // the pattern in `ignored_by` for the rest of what it holds.
  bool Excluded(const Level& level, const std::string& path, bool is_folder,
                std::string& ignored_by) {
    if (options_.exclude.empty() && level.ignored_by.empty()) return false;
    std::string relative = path.substr(root_.size() + 1);
    if (separator_ != '/') {
      for (char& c : relative) c = c == separator_ ? '/' : c;
    }
    std::optional<std::string_view> pattern = options_.exclude.Match(relative, is_folder);
    bool by_gitignore = pattern && options_.exclude.KindOf(*pattern) == ExcludeKind::kGitignore;
    if (!pattern && !level.ignored_by.empty()) {
      pattern = level.ignored_by;
      by_gitignore = true;
    }
    if (!pattern) return false;
    if (by_gitignore && (is_folder ? tracked_.Below(relative) : tracked_.File(relative))) {
      if (is_folder) ignored_by = *pattern;
      return false;
    }
    LeaveOut(path, LeftOutReason::kExcluded, *pattern);
    return true;
  }

  // True when the entry `name` of `level` is copied as it is: it is a folder of version control,
  // a .git link file, or below such a folder.
  static bool KeptWhole(const Level& level, const std::string& name, bool is_folder) {
    return level.whole || (IsVersionControlName(name) && (is_folder || name == ".git"));
  }

  // The new name of `name`, which `level` holds: nullopt, after saying why, when it does not
  // convert (left out), is no name (a failure) or is the new name of an earlier entry too.
  std::optional<std::string> NewName(Level& level, const std::string& path, const std::string& name,
                                     bool is_folder) {
    std::string converted;
    if (!level.mirror.empty() && KeptWhole(level, name, is_folder)) {
      converted = name;  // the history keeps its own names
    } else if (level.mirror.empty() ||
               ConvertName(host_, name, to_, from_, converted, rules_.code_page, options_.forms,
                           options_.title) != 0) {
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

  // The permission bits a mirror folder of the source folder `info` gets: the source's, and the
  // owner's all, so that the batch can fill it (the umask narrows them as it narrows files');
  // the owner's only when the source is no folder now.
  static unsigned FolderBits(const std::optional<PathInfo>& info) {
    if (!info || info->kind != EntryKind::kFolder) return 0700;
    return (info->permissions & 0777) | 0700;
  }

  // Lists the dropped folder and creates its mirror beside it; < 0 when the batch must not run:
  // -2 (refused) when the mirror would be the folder itself or a link, -1 when the user keeps an
  // existing mirror from being written into.
  int EnterRoot() {
    if (options_.gitignore) {
      // Git keeps the files it tracks whatever .gitignore says: so does the mirror.
      StatusOr<TrackedFiles> tracked = LoadTrackedFiles(context_.fs, root_);
      if (tracked) {
        tracked_ = std::move(*tracked);
      } else {
        Report(tracked.status());
      }
    }
    int stopped = 0;  // nothing is pending yet: the listing is never taken again
    auto entries = List(root_, stopped);
    const std::size_t sep = FindLastChar(root_, separator_, rules_.code_page);
    const std::string name = root_.substr(sep + 1);
    std::string converted;
    std::string mirror;
    if (ConvertName(context_.host, name, to_, from_, converted, rules_.code_page, options_.forms,
                    options_.title) == 0) {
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
        context_.host.Notice(MirrorOntoRootNotice(name));
        return -2;
      }
      // Attempted even where something stands, as every folder is (a preview says so too).
      if (const Status made = context_.fs.CreateFolder(mirror, FolderBits(source)); made.ok()) {
        making_ = Making{mirror, true, true};
        Remember(mirror, true, true);
        making_.reset();
        fresh = true;
      } else if (made.code() != FsCode::kExists) {
        Report(made);
      } else if (!there || there->kind != EntryKind::kFolder) {
        context_.host.Notice(FormatText(drop_text::kMirrorNotAFolderNotice, {mirror}));
        return -2;
      } else if (!context_.host.ConfirmMirrorOverwrite(mirror)) {
        return -1;
      } else {
        sweep_.Before(mirror);
      }
      ++count_;
      context_.host.Progress(Counts());
    }
    Push(root_, std::move(entries), std::move(mirror), fresh, false);
    return 0;
  }

  // Why the mirror of the dropped folder, named `name`, would be the folder itself: FROM and TO
  // are the same, the name holds FROM only in a form that converts onto itself, or it lacks FROM.
  std::string MirrorOntoRootNotice(const std::string& name) const {
    if (from_ == to_) return FormatText(drop_text::kMirrorSameNamesNotice, {from_, root_});
    const CodePage& code_page = rules_.code_page;
    if (FindAnyCase(name, Upper(from_, code_page), 0, code_page) != std::string::npos) {
      return FormatText(drop_text::kMirrorSameNameNotice, {root_, from_});
    }
    return FormatText(drop_text::kMirrorIsSourceNotice,
                      {root_, from_, from_, prefix_ + separator_ + std::string(from_)});
  }

  // Lists the source folder, then creates its new folder (counted whether or not that succeeds;
  // listed first, so a new folder inside it is not walked). The contents are walked even when
  // the folder's name was refused; they are then left out.
  // < 0 when the batch stopped at a file before it (see List).
  int EnterFolder(const std::string& path, const std::string& name, std::string ignored_by) {
    const bool whole = KeptWhole(levels_.back(), name, true);
    int stopped = 0;
    auto entries = List(path, stopped, whole);
    if (stopped < 0) return stopped;
    std::string mirror;
    bool fresh = false;
    if (auto converted = NewName(levels_.back(), path, name, true)) {
      mirror = levels_.back().mirror + separator_ + *converted;
      const unsigned bits = FolderBits(context_.fs.Query(path));
      Status made = context_.fs.CreateFolder(mirror, bits);
      if (AloneAgain(made, stopped)) made = context_.fs.CreateFolder(mirror, bits);
      if (stopped < 0) return stopped;
      if (made.ok()) {
        making_ = Making{mirror, true, true};
        Remember(mirror, true, true);
        making_.reset();
        fresh = true;
        if (!pending_.steps.empty()) pending_.steps.back().made_folder = mirror;
      } else if (made.code() != FsCode::kExists) {
        Report(made);
      } else {
        sweep_.Before(mirror);
      }
      // An existing folder is mirrored into as it is; what is written below a link or a file
      // standing there is refused by the file system, which never follows a link on the way.
      Progress();
    }
    if (Push(path, std::move(entries), std::move(mirror), fresh, whole)) {
      levels_.back().ignored_by = std::move(ignored_by);
    }
    return 0;
  }

  // The entries of the folder `path`, whose .gitignore (when asked for, and not `whole`) adds its
  // patterns. A listing short of descriptors is made again once every file before it is
  // committed; `stopped` < 0 when the batch stopped there instead. No link is followed, so a
  // listing waits for nothing else.
  StatusOr<std::vector<FolderEntry>> List(const std::string& path, int& stopped,
                                          bool whole = false) {
    auto entries = context_.fs.ListFolder(path);
    if (AloneAgain(entries.status(), stopped)) entries = context_.fs.ListFolder(path);
    if (stopped < 0) return entries;
    if (entries) CountListed(*entries);
    if (options_.gitignore && !whole && entries) {
      LoadGitignore(context_.fs, host_, root_, path, *entries, options_.exclude);
    }
    return entries;
  }

  // Adds the files and folders of a listing to the running totals.
  void CountListed(const std::vector<FolderEntry>& entries) {
    for (const FolderEntry& entry : entries) {
      if (entry.name == "." || entry.name == "..") continue;
      if (entry.kind == EntryKind::kFile) ++files_listed_;
      if (entry.kind == EntryKind::kFolder) ++folders_waiting_;
    }
  }

  // Walks the listed folder `path` next, its outputs going to `mirror`; a listing that failed is
  // reported instead (false).
  bool Push(const std::string& path, StatusOr<std::vector<FolderEntry>> entries, std::string mirror,
            bool fresh, bool whole) {
    if (!entries) {
      Report(entries.status());
      return false;
    }
    levels_.push_back({path,
                       std::move(*entries),
                       0,
                       std::move(mirror),
                       fresh,
                       folders_entered_++,
                       {},
                       whole,
                       {}});
    return true;
  }

  // True once the files pending, when there were any, are committed after `failure`, a call of
  // the walk's own that found too many files open: it is then made again alone, as one file at a
  // time makes it (the workers' files may be why it failed). `stopped` < 0 when the batch stopped.
  bool AloneAgain(const Status& failure, int& stopped) {
    if (failure.code() != FsCode::kTooManyOpen || pending_.steps.empty()) return false;
    stopped = Drain();
    return stopped == 0;
  }

  void Report(const Status& failure) {
    Do([this] { ++result_.failures; });
    host_.ReportFailure(failure);
  }

  bool IsCreated(const std::string& path) {
    const auto info = context_.fs.Query(path);
    return info && created_.count(info->id);
  }

  // Notes what the walk made at `new_path`, so that it is never taken for a source; `fresh` when
  // nothing was there before (kept with its size and change time, for a later removal).
  // `made`: what a worker found there once it wrote it, else it is asked here.
  void Remember(const std::string& new_path, bool folder, bool fresh,
                std::optional<PathInfo> made = std::nullopt) {
    const auto info = made ? std::move(made) : context_.fs.QueryEntry(new_path);
    if (!info) return;
    created_.insert(info->id);
    if (fresh)
      Do([this, new_path, folder, info = *info] { created_log_.Add(new_path, folder, info); });
  }

  // True when nothing is at `path` yet, so that what is written there is this batch's own.
  bool Vacant(const std::string& path) { return !context_.fs.QueryEntry(path); }

  // Vacant() of an output of `level`, without asking the system when it goes straight into a
  // folder this batch created (where only this batch can have written).
  bool OutputVacant(const Level& level, const std::string& new_path) {
    return level.fresh || Vacant(new_path);
  }

  // What the file at `path`, whose new path is `new_path`, becomes: a copy in a folder of version
  // control (or a .git link file), else what its type and the options say; `stopped` < 0 when the
  // batch stopped at a file before it instead.
  FileClass Classify(const Level& level, const std::string& path, const std::string& name,
                     const std::string& new_path, int& stopped) {
    if (KeptWhole(level, name, false)) return FileClass::kCopy;
    StatusOr<FileClass> decided = DroppedFileClass(context_, path, new_path);
    if (AloneAgain(decided.status(), stopped)) decided = DroppedFileClass(context_, path, new_path);
    if (stopped < 0) return FileClass::kUnknown;
    if (!decided) {
      Report(decided.status());
      Do([this] { ++result_.skipped; });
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
    int stopped = 0;
    const FileClass decided = Classify(level, path, name, new_path, stopped);
    if (decided == FileClass::kUnknown) return stopped;
    const auto kind =
        decided == FileClass::kConvert ? FileJob::Kind::kConvert : FileJob::Kind::kCopy;
    if (workers_ && level.fresh) {
      Hand(kind, path, new_path);
      return 0;
    }
    if (const int r = Drain(); r < 0) return r;  // what the user is asked comes in its turn
    const bool fresh = OutputVacant(level, new_path);
    making_ = Making{new_path, false, fresh};
    int r = 0;
    if (kind == FileJob::Kind::kCopy) {
      FinishCopy(context_.fs.CopyFile(path, new_path), new_path, fresh);
    } else {
      r = FinishConvert(ConvertFileContentsInto(engine_, new_path, path, to_, from_), new_path,
                        fresh);
    }
    making_.reset();
    return r;
  }

  // Makes the link at `path`, which `level` holds, again in the mirror, with its target text
  // converted when it leads inside the dropped folder; left out where links cannot be made.
  // < 0 when the batch stopped at a file before it.
  int VisitLink(Level& level, const std::string& path, const std::string& name) {
    if (!context_.fs.MakesLinks()) {
      LeaveOut(path, LeftOutReason::kNotRegular, {});
      return 0;
    }
    const std::optional<std::string> converted = NewName(level, path, name, false);
    if (!converted) return 0;
    const StatusOr<std::string> target = context_.fs.ReadLink(path);
    if (!target) {
      Report(target.status());
      return 0;
    }
    if (const int r = Drain(); r < 0) return r;  // made in its turn, as a copy would be
    const std::string new_path = level.mirror + separator_ + *converted;
    const bool fresh = OutputVacant(level, new_path);
    if (const Status made = context_.fs.CreateLink(new_path, LinkTarget(path, *target));
        made.ok()) {
      Remember(new_path, false, fresh);
      ++result_.copied;
    } else {
      Report(made);
    }
    Progress();
    return 0;
  }

  // The target text the mirror's link of the link at `path` gets: one that leads inside the
  // dropped folder (absolute, or relative without leaving it on the way) has each component
  // converted as a name is, so that it leads to the mirror's entry; any other stays as it is.
  std::string LinkTarget(const std::string& path, const std::string& target) {
    std::string_view rest = target;
    std::string converted;
    // How deep below the dropped folder the way stands: the link's own folder first.
    std::size_t depth = 0;
    if (!target.empty() && target[0] == separator_) {
      if (target == root_) return result_.mirror;
      if (target.size() <= root_.size() || target.compare(0, root_.size(), root_) != 0 ||
          target[root_.size()] != separator_ || result_.mirror.empty()) {
        return target;
      }
      rest.remove_prefix(root_.size() + 1);
      converted = result_.mirror;
    } else {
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
          ConvertName(host_, component, to_, from_, name, rules_.code_page, options_.forms) != 0) {
        name = component;
      }
      converted += name;
    }
    if (!target.empty() && target.back() == separator_) converted += separator_;
    return converted;
  }

  // Takes in the conversion of a file into `new_path`: < 0 when it stopped the batch.
  int FinishConvert(ConvertResult r, const std::string& new_path, bool fresh,
                    std::optional<PathInfo> made = std::nullopt) {
    if (r.remark) host_.Remark(*r.remark);
    if (r.result == -1 && !r.failure.ok() && r.failure.action() == FsAction::kRead) {
      // A source that cannot be read fails alone: its output goes and the batch goes on.
      Report(r.failure);
      if (fresh && !Vacant(new_path) && !context_.fs.Remove(new_path).ok()) {
        Remember(new_path, false, true);
      }
      return 0;
    }
    if (r.result < 0) {
      if (!r.failure.ok()) {
        Report(r.failure);
        result_.stop = std::move(r.failure);
      }
      NoteStop(new_path, fresh, r.result);
      return r.result;
    }
    Remember(new_path, false, fresh, std::move(made));
    ++result_.converted;
    if (r.encoding) result_.encodings.Add(*r.encoding);
    if (!fresh) ++result_.replaced;
    Progress();
    return 0;
  }

  // Takes in the copy of a file to `new_path`; one that failed is not counted as made.
  void FinishCopy(const Status& copied, const std::string& new_path, bool fresh,
                  std::optional<PathInfo> made = std::nullopt) {
    if (copied.ok()) {
      Remember(new_path, false, fresh, std::move(made));
      ++result_.copied;
      if (!fresh) ++result_.replaced;
      Progress();
    } else {
      // A copy that failed halfway may leave a file this batch made.
      if (fresh && !Vacant(new_path)) Remember(new_path, false, true);
      Report(copied);
    }
  }

  // Gives the file `path` to a worker, to be converted or copied into `new_path` (in a folder
  // this batch created) ahead of its turn.
  void Hand(FileJob::Kind kind, const std::string& path, const std::string& new_path) {
    auto job = std::make_shared<FileJob>();
    job->kind = kind;
    job->source = path;
    job->destination = new_path;
    job->folder = levels_.back().number;
    if (pending_.steps.empty()) pending_.steps.emplace_back();
    pending_.steps.back().job = job;
    workers_->Submit(std::move(job));
  }

  // Commits the pending entries whose files are done, and more, waiting, while more than the
  // window are pending; < 0 when the batch stopped at one of them.
  int CommitReady() {
    while (!pending_.steps.empty()) {
      const Step& front = pending_.steps.front();
      if (pending_.steps.size() <= window_ && front.job && !workers_->Done(*front.job)) break;
      if (const int r = CommitFront(); r < 0) return r;
    }
    return 0;
  }

  // Commits every pending entry; < 0 when the batch stopped at one of them.
  int Drain() {
    while (!pending_.steps.empty()) {
      if (const int r = CommitFront(); r < 0) return r;
    }
    return 0;
  }

  // Commits the first pending entry at its turn: the stop request is heard first, as before
  // every entry, then what it told the host, then its file. < 0 when the batch stopped there,
  // every entry after it undone.
  int CommitFront() {
    if (StopRequested()) {
      Undo();
      return -1;
    }
    Step step = std::move(pending_.steps.front());
    pending_.steps.pop_front();
    pending_.committing = true;
    for (const std::function<void()>& effect : step.effects) effect();
    const int r = step.job ? CommitFile(*step.job) : 0;
    pending_.committing = false;
    if (r < 0) Undo();
    return r;
  }

  // Takes in what a worker made of a file, or redoes it here when the user is wanted. A failure
  // may come of the files written ahead of it (a disk they filled, say): those are taken back,
  // the file is redone here alone, and they are handed out again after it.
  int CommitFile(FileJob& job) {
    workers_->Wait(job);
    if (job.asked) {
      // Questions are asked in their turn: the output made without the user goes first.
      if (!Vacant(job.destination)) (void)context_.fs.Remove(job.destination);
      return Redo(job);
    }
    // Cancelled by the fixed answer: what the worker left is what this thread would have left.
    if (job.cancelled) return FinishConvert(std::move(job.converted), job.destination, true);
    const bool failed =
        job.kind == FileJob::Kind::kCopy ? !job.copied.ok() : job.converted.result < 0;
    if (failed) {
      TakeBackOutputs(nullptr);
      (void)context_.fs.Remove(job.destination);  // what it got written goes first
      const int r = Redo(job);
      if (r == 0) HandOutAgain();
      return r;
    }
    if (job.kind == FileJob::Kind::kCopy) {
      FinishCopy(job.copied, job.destination, true, std::move(job.made));
      return 0;
    }
    return FinishConvert(std::move(job.converted), job.destination, true, std::move(job.made));
  }

  // Does the file of `job` here, into its mirror: < 0 when it stopped the batch.
  int Redo(const FileJob& job) {
    if (job.kind == FileJob::Kind::kCopy) {
      FinishCopy(context_.fs.CopyFile(job.source, job.destination), job.destination, true);
      return 0;
    }
    return FinishConvert(ConvertFileContentsInto(engine_, job.destination, job.source, to_, from_),
                         job.destination, true);
  }

  // Removes the files the workers wrote for the pending entries, after dropping the jobs not
  // started; each job is then as if never run. What cannot be removed and is still there is
  // added to `stayed`, when given.
  void TakeBackOutputs(std::vector<std::string>* stayed) {
    workers_->DropQueued();
    for (const Step& step : pending_.steps) {
      if (!step.job) continue;
      workers_->Wait(*step.job);
      if (!step.job->ran) continue;
      step.job->ran = false;
      if (!context_.fs.Remove(step.job->destination).ok() && stayed != nullptr) {
        stayed->push_back(step.job->destination);
      }
    }
  }

  // Queues the pending entries' files for the workers again, in walk order.
  void HandOutAgain() {
    for (Step& step : pending_.steps) {
      if (!step.job) continue;
      auto job = std::make_shared<FileJob>();
      job->kind = step.job->kind;
      job->source = std::move(step.job->source);
      job->destination = std::move(step.job->destination);
      job->folder = step.job->folder;
      step.job = job;
      workers_->Submit(std::move(job));
    }
  }

  // Takes back everything the pending entries made ahead of their turn: the files the workers
  // wrote, then the folders, last made first. What stays is listed as created by this batch,
  // for the user to remove. Nothing remains pending.
  void Undo() {
    std::vector<std::string> stayed;
    if (workers_) TakeBackOutputs(&stayed);
    for (const std::string& path : stayed) KeepListed(path, false);
    for (auto step = pending_.steps.rbegin(); step != pending_.steps.rend(); ++step) {
      if (step->made_folder.empty()) continue;
      if (!context_.fs.RemoveFolder(step->made_folder).ok()) KeepListed(step->made_folder, true);
    }
    pending_.steps.clear();
  }

  // Lists what is still at `path`, which this batch made and could not take back, as created.
  void KeepListed(const std::string& path, bool folder) {
    if (const auto info = context_.fs.QueryEntry(path)) created_log_.Add(path, folder, *info);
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
  Pending pending_;
  InTurnHost host_;
  StaleSweep sweep_;  // the existing mirror folders, before anything is written in them
  EngineContext engine_;
  PathRules rules_;
  const std::string& prefix_;
  const std::string& root_;
  std::string_view to_, from_;
  char separator_;
  std::vector<Level> levels_;
  FileIdSet created_;
  int count_ = 0;
  int files_done_ = 0;       // files taken, in their turn
  int files_listed_ = 0;     // files of the listings taken so far
  int folders_waiting_ = 0;  // folders listed but not entered yet
  FolderTreeResult result_;
  CreatedLog created_log_;
  std::optional<FileWorkers> workers_;  // only while the mirror is this batch's own
  std::size_t window_ = 0;              // entries pending at most before the walk waits
  std::uint64_t folders_entered_ = 0;
  std::optional<Making> making_;
  TrackedFiles tracked_;  // with --gitignore: the files the dropped folder's repository tracks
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
  // Every source below the dropped folder is reached from it, never through a link.
  (void)context.fs.HoldSourceRoot(folder_path);
  FolderTreeResult result = TreeWalk(context, parent_prefix, folder_path, to, from).Run();
  context.fs.ReleaseSourceRoots();
  return result;
}

}  // namespace zandrel
