#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drop/batch_progress.h"
#include "drop/created_log.h"
#include "drop/drop_events.h"
#include "drop/file_id_set.h"
#include "drop/folder_tree.h"
#include "drop/pending.h"
#include "drop/walk_flow.h"
#include "engine/convert_file.h"
#include "platform/file_system.h"

namespace zandrel {

// What a folder batch made and told, each taken in its turn: the counts and the result, the
// identities of its outputs (never taken for sources), and the log of what it created.
class WalkRecord {
 public:
  // Tells `in_turn` (the walk's host, see InTurnHost) what waits for the files pending, and
  // `host` the progress; `pending` holds back the counts.
  WalkRecord(FileSystem& fs, DropEvents& in_turn, DropEvents& host, Pending& pending)
      : fs_(fs), in_turn_(in_turn), host_(host), pending_(pending) {}

  // Does `effect` in its turn: now, or once the files pending before it are committed.
  void Do(std::function<void()> effect) { pending_.Do(std::move(effect)); }

  // One more folder or file created, told to the host in its turn.
  void Progress();
  // The dropped folder's mirror created (or met), told to the host now.
  void RootProgress();
  // The counts as they stand: the files listed so far grow until no listed folder waits.
  BatchProgress Counts() const {
    return {count_, files_done_, files_listed_, folders_waiting_ == 0};
  }
  // Adds the files and folders of a listing to the running totals.
  void CountListed(const std::vector<FolderEntry>& entries);
  // A listed folder was entered: it waits no more.
  void FolderEntered() { --folders_waiting_; }
  // A listed file was taken, counted in its turn.
  void FileTaken();

  // A file left out (skipped), told to the host in its turn.
  void LeaveOut(const std::string& path, LeftOutReason reason, std::string_view detail);
  // A file skipped without being told as left out.
  void Skipped();
  // A failed call, counted and told to the host in its turn.
  void Report(const Status& failure);

  // True when the listing's identity `id` is among what the walk made, as the path `path` is
  // too (the listing's identity confirmed by the path's own).
  bool IsCreated(const FileId& id, const std::string& path);
  // Notes what the walk made at `new_path`, so that it is never taken for a source; `fresh` when
  // nothing was there before (kept with its size and change time, for a later removal).
  // `made`: what a worker found there once it wrote it, else it is asked here.
  void Remember(const std::string& new_path, bool folder, bool fresh,
                std::optional<PathInfo> made = std::nullopt);
  // True when the walk made what is there now with the identity `id`.
  bool Made(const FileId& id) const { return created_.count(id) > 0; }
  // Lists what is still at `path`, which this batch made and could not take back, as created.
  void KeepListed(const std::string& path, bool folder);
  // True when nothing is at `path` yet, so that what is written there is this batch's own.
  bool Vacant(const std::string& path) { return !fs_.QueryEntry(path); }
  // Records the new file a stopped conversion (ended with `flow`) leaves at `new_path`, if any (a
  // file that existed is left as it was).
  void NoteStop(const std::string& new_path, bool fresh, WalkFlow flow);

  // Takes in the conversion of a file into `new_path`: not kGoOn when it stopped the batch.
  WalkFlow FinishConvert(ConvertResult r, const std::string& new_path, bool fresh,
                         std::optional<PathInfo> made = std::nullopt);
  // Takes in the copy of a file to `new_path`; one that failed is not counted as made.
  void FinishCopy(const Status& copied, const std::string& new_path, bool fresh,
                  std::optional<PathInfo> made = std::nullopt);
  // Takes in a link made again at `new_path`.
  void FinishLink(const std::string& new_path, bool fresh);

  // The result being filled: its mirror and its failures are set by the walk too.
  FolderTreeResult& result() { return result_; }
  // The result of a batch that walked to its end.
  FolderTreeResult Finished();
  // The result of a batch that ended with `flow` (not kGoOn), with what it created.
  FolderTreeResult Stopped(WalkFlow flow);

 private:
  FileSystem& fs_;
  DropEvents& in_turn_;
  DropEvents& host_;
  Pending& pending_;
  FileIdSet created_;
  int count_ = 0;
  int files_done_ = 0;       // files taken, in their turn
  int files_listed_ = 0;     // files of the listings taken so far
  int folders_waiting_ = 0;  // folders listed but not entered yet
  FolderTreeResult result_;
  CreatedLog created_log_;
};

}  // namespace zandrel
