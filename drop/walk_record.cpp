/*
 * Keeps the books of a folder batch: its counts, the identities of its outputs and the log of what
 * it created. The Finish functions each take in the outcome of one entry, remember what now stands
 * at its new path and count it. Effects passed to Do wait for the files pending before them, while
 * identities and the converted and copied totals change at once. Finished or Stopped ends the
 * batch and moves the result out, so nothing may be added after either.
 */
#include "drop/walk_record.h"

#include <utility>

namespace zandrel {

void WalkRecord::Progress() {
  Do([this] {
    ++count_;
    host_.Progress(Counts());
  });
}

void WalkRecord::RootProgress() {
  ++count_;
  host_.Progress(Counts());
}

void WalkRecord::CountListed(const std::vector<FolderEntry>& entries) {
  for (const FolderEntry& entry : entries) {
    // Counted as folders these two would add to folders_waiting_, which only FolderEntered brings
    // down.
    if (entry.name == "." || entry.name == "..") continue;
    if (entry.kind == EntryKind::kFile) ++files_listed_;
    if (entry.kind == EntryKind::kFolder) ++folders_waiting_;
  }
}

void WalkRecord::FileTaken() {
  Do([this] { ++files_done_; });
}

void WalkRecord::LeaveOut(const std::string& path, LeftOutReason reason, std::string_view detail) {
  Skipped();
  in_turn_.LeftOut(path, reason, detail);
}

void WalkRecord::Skipped() {
  Do([this] { ++result_.skipped; });
}

void WalkRecord::Report(const Status& failure) {
  Do([this] { ++result_.failures; });
  in_turn_.ReportFailure(failure);
}

// The set is asked first, so the file system is queried only for an identity that is already
// known.
bool WalkRecord::IsCreated(const FileId& id, const std::string& path) {
  if (!created_.count(id)) return false;
  const auto info = fs_.Query(path);
  return info && created_.count(info->id);
}

void WalkRecord::Remember(const std::string& new_path, bool folder, bool fresh,
                          std::optional<PathInfo> made) {
  const auto info = made ? std::move(made) : fs_.QueryEntry(new_path);
  if (!info) return;
  // Known at once, so IsCreated and Made answer for it even while its log entry waits its turn.
  // The entry holds its own copies, as it may run after this call has returned.
  created_.insert(info->id);
  if (fresh) {
    Do([this, new_path, folder, info = *info] { created_log_.Add(new_path, folder, info); });
  }
}

void WalkRecord::KeepListed(const std::string& path, bool folder) {
  if (const auto info = fs_.QueryEntry(path)) created_log_.Add(path, folder, *info);
}

void WalkRecord::NoteStop(const std::string& new_path, bool fresh, WalkFlow flow) {
  // Refused, kept, or never opened: nothing of this batch's is there.
  if (flow == WalkFlow::kRefused || !fresh || Vacant(new_path)) return;
  result_.partial = new_path;
  Remember(new_path, false, true);
  result_.partial_created = true;
}

WalkFlow WalkRecord::FinishConvert(ConvertResult r, const std::string& new_path, bool fresh,
                                   std::optional<PathInfo> made) {
  if (r.remark) in_turn_.Remark(*r.remark);
  // A -1 without a failure, or with one of another action than reading, goes on to the stop below.
  if (r.result == -1 && !r.failure.ok() && r.failure.action() == FsAction::kRead) {
    // A source that cannot be read fails alone: its output goes and the batch goes on.
    Report(r.failure);
    // Only a new file is removed; one that was there before stays. If the removal fails, what is
    // left is logged as created and not taken for a source.
    if (fresh && !Vacant(new_path) && !fs_.Remove(new_path).ok()) {
      Remember(new_path, false, true);
    }
    return WalkFlow::kGoOn;
  }
  if (const WalkFlow flow = FlowOfConversion(r.result); flow != WalkFlow::kGoOn) {
    if (!r.failure.ok()) {
      // Reported before the next line moves the failure out of r.
      Report(r.failure);
      result_.stopping_failure = std::move(r.failure);
    }
    NoteStop(new_path, fresh, flow);
    return flow;
  }
  Remember(new_path, false, fresh, std::move(made));
  ++result_.converted;
  if (r.encoding) result_.encodings.Add(*r.encoding);
  // An overwritten file raises both converted and replaced.
  if (!fresh) ++result_.replaced;
  Progress();
  return WalkFlow::kGoOn;
}

void WalkRecord::FinishCopy(const Status& copied, const std::string& new_path, bool fresh,
                            std::optional<PathInfo> made) {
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

void WalkRecord::FinishLink(const std::string& new_path, bool fresh) {
  Remember(new_path, false, fresh);
  // Unlike FinishCopy, no Progress is made here, so the link is not added to count_.
  ++result_.copied;
}

FolderTreeResult WalkRecord::Finished() {
  result_.result = count_;  // only a stopped batch hands on what it created
  return std::move(result_);
}

FolderTreeResult WalkRecord::Stopped(WalkFlow flow) {
  result_.result = StoppedResult(flow);
  // Entries still waiting in Do are not in the log yet, so the pending effects have to be settled
  // first.
  result_.created = created_log_.Entries();
  return std::move(result_);
}

}  // namespace zandrel
