#include "drop/drop_files.h"

#include <new>
#include <optional>
#include <utility>

#include "drop/dropped_file_class.h"
#include "drop/folder_tree.h"
#include "drop/messages.h"
#include "drop/new_name.h"
#include "drop/stale_sweep.h"
#include "engine/convert_file.h"
#include "engine/convert_name.h"
#include "engine/format_text.h"
#include "platform/lexical_path.h"

namespace zandrel {
namespace {

// Holds the folders of a drop's outputs while it runs.
class HeldRoots {
 public:
  explicit HeldRoots(FileSystem& fs) : fs_(fs) {}
  HeldRoots(const HeldRoots&) = delete;
  HeldRoots& operator=(const HeldRoots&) = delete;
  ~HeldRoots() { fs_.ReleaseOutputRoots(); }
  // Holds the folder of `path`, where its outputs go; a folder that cannot be held is left to
  // the calls that write there to report.
  void HoldFolderOf(const std::string& path) {
    const std::string folder = FolderOf(path, fs_.Rules());
    if (!folder.empty()) (void)fs_.HoldOutputRoot(folder);
  }

 private:
  FileSystem& fs_;
};

// Adds `text` to the drop's log and hands it to the host.
void Log(const DropContext& context, DropFields& fields, std::string_view text) {
  fields.result_log += text;
  context.host.AppendLog(text);
}

// Mirrors the dropped folder `path` and writes its lines; ends the drop when the batch stopped.
// Returns false when the drop has ended.
bool ConvertDroppedFolder(const DropContext& context, DropFields& fields, const std::string& path,
                          std::string_view to, std::string_view from, DropOutcome& outcome) {
  const PathRules rules = context.fs.Rules();
  const std::size_t sep = FindLastChar(path, rules.separator, rules.code_page);
  const std::string parent_prefix = sep == std::string::npos ? std::string() : path.substr(0, sep);
  context.host.Notice(drop_text::kFolderNotice);
  FolderTreeResult tree = ConvertFolderTree(context, parent_prefix, path, to, from);
  outcome.folder_batch = true;
  outcome.converted += tree.converted;
  outcome.copied += tree.copied;
  outcome.skipped += tree.skipped;
  outcome.failures += tree.failures;
  outcome.encodings.Add(tree.encodings);
  outcome.mirror_files += tree.converted + tree.copied;
  outcome.replaced += tree.replaced;
  Log(context, fields, drop_text::kFolderHeader);
  if (tree.result >= 0) {
    // The folder made (its parent as it is); empty when the name did not convert.
    Log(context, fields,
        FormatText(drop_text::kFolderDoneLine, {tree.mirror, std::to_string(tree.result)}));
    return true;
  }
  if (tree.result == -2) {
    outcome.end = DropEnd::kRefused;
    Log(context, fields, drop_text::kFolderRefusedLine);
  } else {
    outcome.end = tree.stopping_failure.ok() ? DropEnd::kCancelled : DropEnd::kFailed;
    Log(context, fields, drop_text::kFolderCancelledLine);
  }
  outcome.created = std::move(tree.created);
  outcome.partial = std::move(tree.partial);
  outcome.partial_created = tree.partial_created;
  return false;
}

// Counts `failure` among the drop's failures in `outcome` and reports it to the host.
void ReportFailure(const DropContext& context, DropOutcome& outcome, const Status& failure) {
  ++outcome.failures;
  context.host.ReportFailure(failure);
}

// The log line of a dropped file, and whether its conversion was abandoned (cancelled or aborted),
// which ends the drop.
struct FileLine {
  std::string text;
  bool abandoned = false;
};

// The engine's context of the drop: its file system, its host and its options.
EngineContext EngineContextOf(const DropContext& context) {
  return EngineContext{context.fs, context.host,
                       context.options ? context.options->forms : FormsChoice{},
                       context.options ? context.options->legacy : LegacyText{},
                       context.options ? context.options->title : TitleCase::kVariant};
}

// Converts the dropped file `path` into its "$" file `output_name`, counted in `outcome`.
FileLine ConvertDroppedFile(const DropContext& context, const std::string& path,
                            const std::string& output_name, std::string_view to,
                            std::string_view from, DropOutcome& outcome) {
  const std::string_view name = NameOf(path, context.fs.Rules());
  const ConvertResult r = ConvertFileContents(EngineContextOf(context), path, to, from);
  if (r.remark) context.host.Remark(*r.remark);
  if (r.encoding && r.result >= 0) outcome.encodings.Add(*r.encoding);
  if (r.result == -1) return {FormatText(drop_text::kAbandonedLine, {name}), true};
  if (!r.failure.ok()) {
    ReportFailure(context, outcome, r.failure);
  } else {
    ++outcome.converted;
  }
  if (r.result > 0) {
    return {FormatText(drop_text::kConvertedLine, {name, output_name, std::to_string(r.result)})};
  }
  return {FormatText(drop_text::kUnconvertedLine, {name, output_name})};
}

// Copies the dropped file `path` unchanged into its "$" file `output_name`, counted in `outcome`;
// its log line.
std::string CopyDroppedFile(const DropContext& context, const std::string& path,
                            const std::string& output_name, DropOutcome& outcome) {
  const PathRules rules = context.fs.Rules();
  if (const std::string output_path = SingleFileOutputPath(rules, path); !output_path.empty()) {
    if (const Status copied = context.fs.CopyFile(path, output_path); copied.ok()) {
      ++outcome.copied;
    } else {
      ReportFailure(context, outcome, copied);
    }
  }
  return FormatText(drop_text::kUnconvertedLine, {NameOf(path, rules), output_name});
}

// Skips the dropped file `path`, counted in `outcome`, and tells the host when the table's rule
// left it out (`unlisted`, as opposed to a failed read); its log line.
std::string SkipDroppedFile(const DropContext& context, const std::string& path, bool unlisted,
                            DropOutcome& outcome) {
  const PathRules rules = context.fs.Rules();
  ++outcome.skipped;
  if (unlisted) {
    context.host.LeftOut(path, LeftOutReason::kUnlisted,
                         ExtensionOf(path, rules.separator, rules.code_page));
  }
  return FormatText(drop_text::kSkipLine, {NameOf(path, rules)});
}

// Converts, copies or skips the dropped file `path`, counted in `outcome`; its log line. The
// stale temporaries of its folder are swept before anything is written there.
FileLine HandleDroppedFile(const DropContext& context, const std::string& path, std::string_view to,
                           std::string_view from, StaleSweep& sweep, DropOutcome& outcome) {
  const PathRules rules = context.fs.Rules();
  // Built by append: GCC's release warnings take "$" + a temporary for an overlapping copy.
  std::string output_name = "$";
  output_name.append(NameOf(path, rules));
  const StatusOr<FileClass> decided = DroppedFileClass(context, path, output_name);
  if (!decided) ReportFailure(context, outcome, decided.status());
  if (!decided || *decided == FileClass::kUnknown) {
    return {SkipDroppedFile(context, path, decided.ok(), outcome)};
  }
  sweep.Before(FolderOf(path, rules));
  if (*decided == FileClass::kConvert) {
    return ConvertDroppedFile(context, path, output_name, to, from, outcome);
  }
  return {CopyDroppedFile(context, path, output_name, outcome)};
}

// The "$" file of the dropped file `path` when a regular file stands there already and the drop
// writes it (the file's type is not left out); empty otherwise.
std::string ExistingOutput(const DropContext& context, const std::string& path) {
  const std::string output = SingleFileOutputPath(context.fs.Rules(), path);
  if (output.empty()) return {};
  const auto there = context.fs.QueryEntry(output);
  if (!there || there->kind != EntryKind::kFile) return {};
  const PathRules rules = context.fs.Rules();
  const StatusOr<FileClass> decided =
      DroppedFileClass(context, path, std::string(NameOf(output, rules)));
  if (!decided || *decided == FileClass::kUnknown) return {};
  return output;
}

// How many of the dropped files from `paths`' first up to the first folder have a "$" file
// that ExistingOutput finds.
int ExistingOutputs(const DropContext& context, std::span<const std::string> paths) {
  int count = 0;
  for (const std::string& path : paths) {
    if (context.fs.IsFolder(path)) break;
    if (!ExistingOutput(context, path).empty()) ++count;
  }
  return count;
}

// Where a drop stands after one of its paths.
enum class PathEnd {
  kNext,       // on to the next path
  kLast,       // the dropped folder was mirrored: the drop closes as done
  kStopped,    // stopped by a request or the user's answer: the drop closes as stopped
  kAbandoned,  // a conversion was abandoned: the drop closes as abandoned
  kEnded,      // the drop ended without its closing line
};

// One drop over its paths, in their order: the folders of its outputs held, stale temporaries
// swept, and its log kept, until a path ends it.
class DropRun {
 public:
  DropRun(const DropContext& context, DropFields& fields)
      : context_(context),
        fields_(fields),
        from_(fields.from),
        to_(fields.to),
        rules_(context.fs.Rules()),
        held_(context.fs),
        sweep_(context.fs, context.host) {}

  // Takes each of `paths` until one ends the drop, then closes its log; what the drop did.
  DropOutcome Run(std::span<const std::string> paths) {
    PathEnd end = PathEnd::kNext;
    for (std::size_t i = 0; i < paths.size() && end == PathEnd::kNext; ++i) {
      end = TakePath(paths.subspan(i));
    }
    if (end != PathEnd::kEnded) Close(end);
    return std::move(outcome_);
  }

 private:
  // Takes the first of `rest` (the paths not taken yet), unless the drop is stopped, the path is
  // too long, or memory runs out.
  PathEnd TakePath(std::span<const std::string> rest) {
    const std::string& path = rest.front();
    if (context_.gate != nullptr) context_.gate->Pass();
    if (context_.stop_requested != nullptr &&
        context_.stop_requested->load(std::memory_order_relaxed)) {
      return PathEnd::kStopped;
    }
    if (path.size() > rules_.max_path) {
      context_.host.Notice(drop_text::kPathTooLongNotice);
      outcome_.end = DropEnd::kRefused;
      return PathEnd::kEnded;
    }
    try {
      return ConvertPath(rest);
    } catch (const std::bad_alloc&) {
      return RanOutOfMemory(path);
    }
  }

  // Mirrors the first of `rest` when it is a folder; converts, copies or skips it otherwise, once
  // the user lets existing "$" files be overwritten.
  PathEnd ConvertPath(std::span<const std::string> rest) {
    const std::string& path = rest.front();
    held_.HoldFolderOf(path);
    Head();
    if (context_.fs.IsFolder(path)) {
      const bool closes = ConvertDroppedFolder(context_, fields_, path, to_, from_, outcome_);
      return closes ? PathEnd::kLast : PathEnd::kEnded;
    }
    if (!OutputsMayBeOverwritten(rest)) return PathEnd::kStopped;
    const FileLine line = HandleDroppedFile(context_, path, to_, from_, sweep_, outcome_);
    Log(context_, fields_, line.text);
    return line.abandoned ? PathEnd::kAbandoned : PathEnd::kNext;
  }

  // Whether the drop goes on over existing "$" files: asked once per drop, at the first of `rest`
  // that has one, of it and of those up to the first folder.
  bool OutputsMayBeOverwritten(std::span<const std::string> rest) {
    if (outputs_asked_) return true;
    const std::string first = ExistingOutput(context_, rest.front());
    if (first.empty()) return true;
    outputs_asked_ = true;
    return context_.host.ConfirmOutputsOverwrite(first, ExistingOutputs(context_, rest));
  }

  // Ends the drop as a failure when memory ran out at `path` (a folder batch ends by itself, with
  // what it made), the paths after it untouched.
  PathEnd RanOutOfMemory(const std::string& path) {
    ReportFailure(
        context_, outcome_,
        Status(FsAction::kConvert, FsCode::kSystem, path, std::string(drop_text::kOutOfMemory)));
    Log(context_, fields_, drop_text::kStoppedLine);
    outcome_.end = DropEnd::kFailed;
    return PathEnd::kEnded;
  }

  // Hands the log's heading to the host, once: with the first path taken, or with the closing.
  void Head() {
    if (!headed_) context_.host.AppendLog(drop_text::kLogHeader);
    headed_ = true;
  }

  // Writes the closing line for the drop's `end`; a stopped or abandoned drop is cancelled.
  void Close(PathEnd end) {
    Head();
    Log(context_, fields_,
        end == PathEnd::kStopped     ? drop_text::kStoppedLine
        : end == PathEnd::kAbandoned ? drop_text::kClosingAbandoned
                                     : drop_text::kClosingDone);
    if (end == PathEnd::kStopped || end == PathEnd::kAbandoned) outcome_.end = DropEnd::kCancelled;
  }

  const DropContext& context_;
  DropFields& fields_;
  const std::string from_;
  const std::string to_;
  const PathRules rules_;
  HeldRoots held_;
  StaleSweep sweep_;
  DropOutcome outcome_;
  bool headed_ = false;
  bool outputs_asked_ = false;  // the question about existing "$" files comes once per drop
};

// The notice that refuses the names of `fields`, or nullopt when they can be used: both must be
// given, and a name with a separator would move outputs to other folders.
std::optional<CatalogText> RefusalOfNames(const DropContext& context, const DropFields& fields) {
  if (fields.from.empty() || fields.to.empty()) return drop_text::kEmptyNamesNotice;
  const PathRules rules = context.fs.Rules();
  if (HoldsSeparator(fields.from, rules) || HoldsSeparator(fields.to, rules)) {
    return drop_text::kSeparatorInNamesNotice;
  }
  return std::nullopt;
}

}  // namespace

DropOutcome OnDropFiles(const DropContext& context, DropFields& fields,
                        std::span<const std::string> paths) {
  context.host.ReadFields(fields);
  if (const std::optional<CatalogText> refusal = RefusalOfNames(context, fields)) {
    context.host.Notice(*refusal);
    DropOutcome refused;
    refused.end = DropEnd::kRefused;
    return refused;
  }
  fields.result_log = drop_text::kLogHeader;
  return DropRun(context, fields).Run(paths);
}

}  // namespace zandrel
