/*
 * Commits file work in the order of the walk while worker threads convert and copy ahead of it.
 * Hand puts a job on the last pending step; CommitReady and Drain take steps from the front,
 * running a step's effects before its file is recorded. A worker's result that failed or needs a
 * question is removed and done over on the committing thread. When a commit stops the walk, Undo
 * takes back what is still pending. StartWorkers must have left workers running before Hand is
 * called, which uses them unchecked.
 */
#include "drop/in_turn_commit.h"

#include <functional>
#include <memory>

namespace zandrel {
namespace {

// Files handed to the workers ahead of the one being committed, per worker.
constexpr std::size_t kStepsPerWorker = 16;

}  // namespace

void InTurnCommit::StartWorkers(const DropOptions& options, DropGate* gate,
                                std::optional<PromptChoice> answer) {
  workers_.emplace(fs_, options.jobs, to_, from_, options.legacy, options.title, gate, answer);
  if (workers_->Threads() == 0) {
    workers_.reset();  // the system starts no thread: the walk goes one file at a time
  } else {
    // With 4 threads the window is 64 pending steps.
    window_ = kStepsPerWorker * static_cast<std::size_t>(workers_->Threads());
  }
}

void InTurnCommit::Hand(FileJob::Kind kind, const std::string& path, const std::string& new_path,
                        std::uint64_t folder) {
  auto job = std::make_shared<FileJob>();
  job->kind = kind;
  job->source = path;
  job->destination = new_path;
  job->folder = folder;
  // The job joins the last step, behind the effects already queued there; a job that step already
  // held would be replaced.
  if (pending_.steps.empty()) pending_.steps.emplace_back();
  pending_.steps.back().job = job;
  workers_->Submit(std::move(job));
}

WalkFlow InTurnCommit::CommitReady() {
  while (!pending_.steps.empty()) {
    const PendingStep& front = pending_.steps.front();
    // An unfinished front job ends the loop only while the queue fits the window. With a window of
    // 64, a 65th pending step makes the commit wait for the front job, which bounds how far the
    // walk runs ahead.
    if (pending_.steps.size() <= window_ && front.job && !workers_->Done(*front.job)) break;
    if (const WalkFlow flow = CommitFront(); flow != WalkFlow::kGoOn) return flow;
  }
  return WalkFlow::kGoOn;
}

WalkFlow InTurnCommit::Drain() {
  while (!pending_.steps.empty()) {
    if (const WalkFlow flow = CommitFront(); flow != WalkFlow::kGoOn) return flow;
  }
  return WalkFlow::kGoOn;
}

WalkFlow InTurnCommit::CommitFront() {
  if (StopRequested()) {
    Undo();
    return WalkFlow::kStopped;
  }
  // Taken off the queue before it runs, so that an Undo below reaches only the steps after it.
  PendingStep step = std::move(pending_.steps.front());
  pending_.steps.pop_front();
  pending_.committing = true;
  for (const std::function<void()>& effect : step.effects) effect();
  const WalkFlow flow = step.job ? CommitFile(*step.job) : WalkFlow::kGoOn;
  pending_.committing = false;
  if (flow != WalkFlow::kGoOn) Undo();
  return flow;
}

WalkFlow InTurnCommit::CommitFile(FileJob& job) {
  workers_->Wait(job);
  if (job.asked) {
    // Questions are asked in their turn: the output made without the user goes first.
    if (!record_.Vacant(job.destination)) (void)fs_.Remove(job.destination);
    return Redo(job);
  }
  // Cancelled by the fixed answer: what the worker left is what this thread would have left.
  if (job.cancelled) return record_.FinishConvert(std::move(job.converted), job.destination, true);
  const bool failed =
      job.kind == FileJob::Kind::kCopy ? !job.copy_status.ok() : job.converted.result < 0;
  if (failed) {
    (void)TakeBackOutputs();            // the files written after it go first
    (void)fs_.Remove(job.destination);  // what it got written goes first
    const WalkFlow flow = Redo(job);
    // Only when the walk goes on: otherwise the caller's Undo would have to take these jobs back
    // again.
    if (flow == WalkFlow::kGoOn) HandOutAgain();
    return flow;
  }
  if (job.kind == FileJob::Kind::kCopy) {
    record_.FinishCopy(job.copy_status, job.destination, true, std::move(job.made));
    return WalkFlow::kGoOn;
  }
  return record_.FinishConvert(std::move(job.converted), job.destination, true,
                               std::move(job.made));
}

WalkFlow InTurnCommit::Redo(const FileJob& job) {
  if (job.kind == FileJob::Kind::kCopy) {
    record_.FinishCopy(fs_.CopyFile(job.source, job.destination), job.destination, true);
    return WalkFlow::kGoOn;
  }
  return record_.FinishConvert(
      ConvertFileContentsInto(engine_, job.destination, job.source, to_, from_), job.destination,
      true);
}

std::vector<std::string> InTurnCommit::TakeBackOutputs() {
  std::vector<std::string> stayed;
  // Emptying the queue first keeps waiting jobs from writing new outputs while the loop removes
  // the finished ones.
  workers_->DropQueued();
  for (const PendingStep& step : pending_.steps) {
    if (!step.job) continue;
    workers_->Wait(*step.job);
    if (!step.job->ran) continue;
    // Cleared so that Undo, coming after a failed Redo, does not remove the same output twice.
    step.job->ran = false;
    if (!fs_.Remove(step.job->destination).ok()) stayed.push_back(step.job->destination);
  }
  return stayed;
}

void InTurnCommit::HandOutAgain() {
  for (PendingStep& step : pending_.steps) {
    if (!step.job) continue;
    // A fresh job is needed because the old one still carries the state of its first run.
    auto job = std::make_shared<FileJob>();
    job->kind = step.job->kind;
    job->source = std::move(step.job->source);
    job->destination = std::move(step.job->destination);
    job->folder = step.job->folder;
    step.job = job;
    workers_->Submit(std::move(job));
  }
}

void InTurnCommit::Undo() {
  std::vector<std::string> stayed;
  if (workers_) stayed = TakeBackOutputs();
  for (const std::string& path : stayed) record_.KeepListed(path, false);
  // Newest first, after the files are gone: "out/sub" has to go before "out", as a folder must be
  // empty to be removed. What cannot be removed stays listed as created.
  for (auto step = pending_.steps.rbegin(); step != pending_.steps.rend(); ++step) {
    if (step->made_folder.empty()) continue;
    if (!fs_.RemoveFolder(step->made_folder).ok()) record_.KeepListed(step->made_folder, true);
  }
  pending_.steps.clear();
}

}  // namespace zandrel
