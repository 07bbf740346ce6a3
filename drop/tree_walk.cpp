#include "drop/tree_walk.h"

#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "drop/entry_naming.h"
#include "drop/file_workers.h"
#include "drop/git_index.h"
#include "drop/gitignore_files.h"
#include "drop/in_turn_commit.h"
#include "drop/in_turn_host.h"
#include "drop/messages.h"
#include "drop/new_name.h"
#include "drop/pending.h"
#include "drop/stale_sweep.h"
#include "drop/walk_flow.h"
#include "drop/walk_level.h"
#include "drop/walk_record.h"
#include "engine/case_forms.h"
#include "engine/convert_file.h"
#include "engine/convert_name.h"
#include "engine/find_bytes.h"
#include "engine/format_text.h"
#include "platform/lexical_path.h"

namespace zandrel {
namespace {

// The walk of one folder batch: depth first, in pre-order, with an explicit stack of levels;
// each folder listed whole before its mirror folder or anything else is created in it.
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
        separator_(rules_.separator),
        record_(context.fs, host_, context.host, pending_),
        commit_(context.fs, pending_, record_, engine_, to, from, context.stop_requested),
        naming_(host_, record_, commit_, context, options_, tracked_, root_, to, from) {}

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

  FolderTreeResult Walk();
  // Takes the next entry of the innermost level: not kGoOn when the batch stopped there.
  WalkFlow Step(Level& level);
  // Ends the batch that ran out of memory: what it made ahead is taken back, what it was making
  // is listed, and the failure is reported.
  FolderTreeResult OutOfMemory();
  // Lists the dropped folder and creates its mirror beside it; kRefused when the mirror would be
  // the folder itself or no folder, kStopped when the user keeps an existing mirror from being
  // written into.
  WalkFlow EnterRoot();
  // Reads the files git tracks in the dropped folder's repository; a failure is reported.
  void LoadTracked();
  // The path of the dropped folder's mirror, named `name`: empty when the name does not convert
  // (nothing is made), nullopt after a notice when the converted name is no name.
  std::optional<std::string> RootMirrorPath(const std::string& name);
  // How the dropped folder's mirror stands once made: the batch's own (fresh) or met there, or
  // the flow that ends the batch instead.
  struct RootMirror {
    WalkFlow flow = WalkFlow::kGoOn;
    bool fresh = false;
  };
  // Creates the mirror `mirror` of the dropped folder, named `name`: refused when it would be the
  // folder itself or stands there as no folder, stopped when the user keeps an existing one.
  RootMirror MakeRootMirror(const std::string& name, const std::string& mirror);
  // Why the mirror of the dropped folder, named `name`, would be the folder itself: FROM and TO
  // are the same, the name holds FROM only in a form that converts onto itself, or it lacks FROM.
  std::string MirrorOntoRootNotice(const std::string& name) const;
  // Lists the source folder, then creates its new folder (counted whether or not that succeeds;
  // listed first, so a new folder inside it is not walked). The contents are walked even when
  // the folder's name was refused; they are then left out. Not kGoOn when the batch stopped at a
  // file before it (see List).
  WalkFlow EnterFolder(const std::string& path, const std::string& name, std::string ignored_by);
  // The entries of the folder `path`, whose .gitignore (when asked for, and not `whole`) adds its
  // patterns. A listing short of descriptors is made again once every file before it is
  // committed, unless the batch stopped there instead. No link is followed, so a listing waits
  // for nothing else.
  Attempt<StatusOr<std::vector<FolderEntry>>> List(const std::string& path, bool whole = false);
  // Walks the listed folder `path` next, its outputs going to `mirror`; a listing that failed is
  // reported instead (false).
  bool Push(const std::string& path, StatusOr<std::vector<FolderEntry>> entries, std::string mirror,
            bool fresh, bool whole);
  // Converts or copies the file `path`, which `level` holds, into its mirror, or hands it to a
  // worker: not kGoOn when the batch stopped.
  WalkFlow VisitFile(Level& level, const std::string& path, const std::string& name);
  // Makes the link at `path`, which `level` holds, again in the mirror, with its target text
  // converted when it leads inside the dropped folder; left out where links cannot be made.
  // Not kGoOn when the batch stopped at a file before it.
  WalkFlow VisitLink(Level& level, const std::string& path, const std::string& name);
  // Vacant() of an output of `level`, without asking the system when it goes straight into a
  // folder this batch created (where only this batch can have written).
  bool OutputVacant(const Level& level, const std::string& new_path) {
    return level.fresh || record_.Vacant(new_path);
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
  TrackedFiles tracked_;  // with --gitignore: the files the dropped folder's repository tracks
  WalkRecord record_;
  InTurnCommit commit_;
  EntryNaming naming_;
  std::vector<Level> levels_;
  std::uint64_t folders_entered_ = 0;
  std::optional<Making> making_;
};

const DropOptions TreeWalk::kTableRules{};

FolderTreeResult TreeWalk::Walk() {
  if (const WalkFlow flow = EnterRoot(); flow != WalkFlow::kGoOn) return record_.Stopped(flow);
  // Workers write only into a mirror this batch creates: nothing there can be replaced. The
  // forms' tally counts each file once, as it is converted: with forms the walk converts alone.
  if (options_.jobs > 1 && options_.forms.rule == FormsRule::kAsTyped && !levels_.empty() &&
      levels_.back().fresh) {
    commit_.StartWorkers(options_, context_.gate, context_.host.FixedAnswer());
  }
  while (!levels_.empty()) {
    if (context_.gate != nullptr) context_.gate->Pass();  // held: no entry is taken
    if (commit_.StopRequested()) {
      commit_.Undo();
      return record_.Stopped(WalkFlow::kStopped);
    }
    if (const WalkFlow flow = commit_.CommitReady(); flow != WalkFlow::kGoOn) {
      return record_.Stopped(flow);
    }
    Level& level = levels_.back();
    if (level.next == level.entries.size()) {
      levels_.pop_back();
      continue;
    }
    if (const WalkFlow flow = Step(level); flow != WalkFlow::kGoOn) return record_.Stopped(flow);
  }
  if (const WalkFlow flow = commit_.Drain(); flow != WalkFlow::kGoOn) {
    return record_.Stopped(flow);
  }
  return record_.Finished();
}

WalkFlow TreeWalk::Step(Level& level) {
  const FolderEntry& entry = level.entries[level.next++];
  if (entry.name == "." || entry.name == "..") return WalkFlow::kGoOn;
  pending_.Open();
  // A folder is listed as soon as it is entered; a file is counted done in its turn.
  if (entry.kind == EntryKind::kFolder) record_.FolderEntered();
  if (entry.kind == EntryKind::kFile) record_.FileTaken();
  if (!entry.refused.ok()) {
    record_.Report(entry.refused);
    record_.Skipped();
    return WalkFlow::kGoOn;
  }
  std::string entry_path = level.path;
  entry_path += separator_;
  entry_path += entry.name;
  // A link is never read through: it is made again in the mirror, as a link.
  if (entry.link) {
    if (level.whole || !naming_.Excluded(level, entry_path, false).excluded) {
      return VisitLink(level, entry_path, entry.name);
    }
    return WalkFlow::kGoOn;
  }
  // An output of this walk (or a file it overwrote) met in a folder listed after it was
  // written; the listing's identity is confirmed by the path's own.
  if (entry.kind != EntryKind::kOther && record_.IsCreated(entry.id, entry_path)) {
    return WalkFlow::kGoOn;
  }
  Exclusion exclusion;
  if (!level.whole)
    exclusion = naming_.Excluded(level, entry_path, entry.kind == EntryKind::kFolder);
  if (exclusion.excluded) return WalkFlow::kGoOn;
  if (entry.kind == EntryKind::kFolder) {
    // Grows levels_: `level`, `entry` are not used after.
    return EnterFolder(entry_path, entry.name, std::move(exclusion.ignored_by));
  }
  if (entry.kind == EntryKind::kFile) return VisitFile(level, entry_path, entry.name);
  record_.LeaveOut(entry_path, LeftOutReason::kNotRegular, {});
  return WalkFlow::kGoOn;
}

FolderTreeResult TreeWalk::OutOfMemory() {
  commit_.Undo();
  if (making_ && making_->fresh) {
    const auto info = context_.fs.QueryEntry(making_->path);
    if (info && !record_.Made(info->id)) {
      if (making_->folder) {
        record_.Remember(making_->path, true, true);
      } else {
        record_.NoteStop(making_->path, true, WalkFlow::kStopped);
      }
    }
  }
  FolderTreeResult& result = record_.result();
  result.stopping_failure =
      Status(FsAction::kConvert, FsCode::kSystem, root_, std::string(drop_text::kOutOfMemory));
  record_.Report(result.stopping_failure);
  return record_.Stopped(WalkFlow::kStopped);
}

WalkFlow TreeWalk::EnterRoot() {
  if (options_.gitignore) LoadTracked();
  // Nothing is pending yet: the listing is never taken again.
  auto entries = List(root_).value;
  const std::string name(NameOf(root_, rules_));
  std::optional<std::string> mirror = RootMirrorPath(name);
  if (!mirror) return WalkFlow::kRefused;
  RootMirror made;
  if (!mirror->empty()) {
    made = MakeRootMirror(name, *mirror);
    if (made.flow != WalkFlow::kGoOn) return made.flow;
  }
  Push(root_, std::move(entries), std::move(*mirror), made.fresh, false);
  return WalkFlow::kGoOn;
}

void TreeWalk::LoadTracked() {
  // Git keeps the files it tracks whatever .gitignore says: so does the mirror.
  StatusOr<TrackedFiles> tracked = LoadTrackedFiles(context_.fs, root_);
  if (tracked) {
    tracked_ = std::move(*tracked);
  } else {
    record_.Report(tracked.status());
  }
}

std::optional<std::string> TreeWalk::RootMirrorPath(const std::string& name) {
  std::string converted;
  if (ConvertName(context_.host, name, to_, from_, converted, rules_.code_page, options_.forms,
                  options_.title) != 0) {
    return std::string();
  }
  if (const std::string_view why = NewNameRefusal(converted); !why.empty()) {
    context_.host.Notice(
        FormatText(drop_text::kMirrorNameRefusedNotice, {root_, FormatText(why, {converted})}));
    return std::nullopt;
  }
  record_.result().mirror = prefix_ + separator_ + converted;
  return record_.result().mirror;
}

TreeWalk::RootMirror TreeWalk::MakeRootMirror(const std::string& name, const std::string& mirror) {
  const auto source = context_.fs.Query(root_);
  const auto there = context_.fs.QueryEntry(mirror);
  if (mirror == root_ || FoldedName(mirror, rules_) == FoldedName(root_, rules_) ||
      (there && source && there->id == source->id)) {
    context_.host.Notice(MirrorOntoRootNotice(name));
    return {WalkFlow::kRefused};
  }
  bool fresh = false;
  // Attempted even where something stands, as every folder is (a preview says so too).
  if (const Status made = context_.fs.CreateFolder(mirror, EntryNaming::FolderBits(source));
      made.ok()) {
    making_ = Making{mirror, true, true};
    record_.Remember(mirror, true, true);
    making_.reset();
    fresh = true;
  } else if (made.code() != FsCode::kExists) {
    record_.Report(made);
  } else if (!there || there->kind != EntryKind::kFolder) {
    context_.host.Notice(FormatText(drop_text::kMirrorNotAFolderNotice, {mirror}));
    return {WalkFlow::kRefused};
  } else if (!context_.host.ConfirmMirrorOverwrite(mirror)) {
    return {WalkFlow::kStopped};
  } else {
    sweep_.Before(mirror);
  }
  record_.RootProgress();
  return {WalkFlow::kGoOn, fresh};
}

std::string TreeWalk::MirrorOntoRootNotice(const std::string& name) const {
  if (from_ == to_) return FormatText(drop_text::kMirrorSameNamesNotice, {from_, root_});
  const CodePage& code_page = rules_.code_page;
  if (FindAnyCase(name, Upper(from_, code_page), 0, code_page) != std::string::npos) {
    return FormatText(drop_text::kMirrorSameNameNotice, {root_, from_});
  }
  return FormatText(drop_text::kMirrorIsSourceNotice,
                    {root_, from_, from_, prefix_ + separator_ + std::string(from_)});
}

WalkFlow TreeWalk::EnterFolder(const std::string& path, const std::string& name,
                               std::string ignored_by) {
  const bool whole = EntryNaming::KeptWhole(levels_.back(), name, true);
  auto listed = List(path, whole);
  if (listed.flow != WalkFlow::kGoOn) return listed.flow;
  std::string mirror;
  bool fresh = false;
  if (auto converted = naming_.NewName(levels_.back(), path, name, true)) {
    mirror = levels_.back().mirror + separator_ + *converted;
    const unsigned bits = EntryNaming::FolderBits(context_.fs.Query(path));
    const Attempt<Status> made =
        commit_.Alone([&] { return context_.fs.CreateFolder(mirror, bits); });
    if (made.flow != WalkFlow::kGoOn) return made.flow;
    if (made.value.ok()) {
      making_ = Making{mirror, true, true};
      record_.Remember(mirror, true, true);
      making_.reset();
      fresh = true;
      pending_.MadeFolder(mirror);
    } else if (made.value.code() != FsCode::kExists) {
      record_.Report(made.value);
    } else {
      sweep_.Before(mirror);
    }
    // An existing folder is mirrored into as it is; what is written below a link or a file
    // standing there is refused by the file system, which never follows a link on the way.
    record_.Progress();
  }
  if (Push(path, std::move(listed.value), std::move(mirror), fresh, whole)) {
    levels_.back().ignored_by = std::move(ignored_by);
  }
  return WalkFlow::kGoOn;
}

Attempt<StatusOr<std::vector<FolderEntry>>> TreeWalk::List(const std::string& path, bool whole) {
  auto listed = commit_.Alone([&] { return context_.fs.ListFolder(path); });
  if (listed.flow != WalkFlow::kGoOn) return listed;
  if (listed.value) record_.CountListed(*listed.value);
  if (options_.gitignore && !whole && listed.value) {
    LoadGitignore(context_.fs, host_, root_, path, *listed.value, options_.exclude);
  }
  return listed;
}

bool TreeWalk::Push(const std::string& path, StatusOr<std::vector<FolderEntry>> entries,
                    std::string mirror, bool fresh, bool whole) {
  if (!entries) {
    record_.Report(entries.status());
    return false;
  }
  levels_.push_back(
      {path, std::move(*entries), 0, std::move(mirror), fresh, folders_entered_++, {}, whole, {}});
  return true;
}

WalkFlow TreeWalk::VisitFile(Level& level, const std::string& path, const std::string& name) {
  const std::optional<std::string> converted = naming_.NewName(level, path, name, false);
  if (!converted) return WalkFlow::kGoOn;
  const std::string new_path = level.mirror + separator_ + *converted;
  const Attempt<FileClass> decided = naming_.Classify(level, path, name, new_path);
  if (decided.value == FileClass::kUnknown) return decided.flow;
  const auto kind =
      decided.value == FileClass::kConvert ? FileJob::Kind::kConvert : FileJob::Kind::kCopy;
  if (commit_.HandsOut() && level.fresh) {
    commit_.Hand(kind, path, new_path, levels_.back().number);
    return WalkFlow::kGoOn;
  }
  // What the user is asked comes in its turn.
  if (const WalkFlow flow = commit_.Drain(); flow != WalkFlow::kGoOn) return flow;
  const bool fresh = OutputVacant(level, new_path);
  making_ = Making{new_path, false, fresh};
  WalkFlow flow = WalkFlow::kGoOn;
  if (kind == FileJob::Kind::kCopy) {
    record_.FinishCopy(context_.fs.CopyFile(path, new_path), new_path, fresh);
  } else {
    flow = record_.FinishConvert(ConvertFileContentsInto(engine_, new_path, path, to_, from_),
                                 new_path, fresh);
  }
  making_.reset();
  return flow;
}

WalkFlow TreeWalk::VisitLink(Level& level, const std::string& path, const std::string& name) {
  if (!context_.fs.MakesLinks()) {
    record_.LeaveOut(path, LeftOutReason::kNotRegular, {});
    return WalkFlow::kGoOn;
  }
  const std::optional<std::string> converted = naming_.NewName(level, path, name, false);
  if (!converted) return WalkFlow::kGoOn;
  const StatusOr<std::string> target = context_.fs.ReadLink(path);
  if (!target) {
    record_.Report(target.status());
    return WalkFlow::kGoOn;
  }
  // Made in its turn, as a copy would be.
  if (const WalkFlow flow = commit_.Drain(); flow != WalkFlow::kGoOn) return flow;
  const std::string new_path = level.mirror + separator_ + *converted;
  const bool fresh = OutputVacant(level, new_path);
  if (const Status made = context_.fs.CreateLink(
          new_path, naming_.LinkTarget(path, *target, record_.result().mirror));
      made.ok()) {
    record_.FinishLink(new_path, fresh);
  } else {
    record_.Report(made);
  }
  record_.Progress();
  return WalkFlow::kGoOn;
}

}  // namespace

FolderTreeResult WalkFolderTree(const DropContext& context, const std::string& parent_prefix,
                                const std::string& folder_path, std::string_view to,
                                std::string_view from) {
  return TreeWalk(context, parent_prefix, folder_path, to, from).Run();
}

}  // namespace zandrel
