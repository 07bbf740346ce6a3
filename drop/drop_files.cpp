#include "drop/drop_files.h"

#include <new>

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

// Converts, copies or skips the dropped file `path` and returns its log line; sets `abandoned`
// when its conversion was cancelled or aborted.
std::string HandleDroppedFile(const DropContext& context, const std::string& path,
                              std::string_view to, std::string_view from, StaleSweep& sweep,
                              DropOutcome& outcome, bool& abandoned) {
  const PathRules rules = context.fs.Rules();
  const std::string_view name = NameOf(path, rules);
  std::string output_name = "$";
  output_name.append(name);
  auto report = [&](const Status& failure) {
    ++outcome.failures;
    context.host.ReportFailure(failure);
  };
  const StatusOr<FileClass> decided = DroppedFileClass(context, path, output_name);
  if (!decided) report(decided.status());
  if (decided && *decided != FileClass::kUnknown) sweep.Before(FolderOf(path, rules));
  switch (decided ? *decided : FileClass::kUnknown) {
    case FileClass::kUnknown:
      ++outcome.skipped;
      if (decided) {  // left out by the table's rule, not for a failed read
        context.host.LeftOut(path, LeftOutReason::kUnlisted,
                             ExtensionOf(path, rules.separator, rules.code_page));
      }
      return FormatText(drop_text::kSkipLine, {name});
    case FileClass::kConvert: {
      const ConvertResult r = ConvertFileContents(
          EngineContext{context.fs, context.host,
                        context.options ? context.options->forms : FormsChoice{},
                        context.options ? context.options->legacy : LegacyText{},
                        context.options ? context.options->title : TitleCase::kVariant},
          path, to, from);
      if (r.remark) context.host.Remark(*r.remark);
      if (r.encoding && r.result >= 0) outcome.encodings.Add(*r.encoding);
      if (r.result == -1) {
        abandoned = true;
        return FormatText(drop_text::kAbandonedLine, {name});
      }
      if (!r.failure.ok()) {
        report(r.failure);
      } else {
        ++outcome.converted;
      }
      if (r.result > 0) {
        return FormatText(drop_text::kConvertedLine, {name, output_name, std::to_string(r.result)});
      }
      return FormatText(drop_text::kUnconvertedLine, {name, output_name});
    }
    case FileClass::kCopy:
      if (const std::string output_path = SingleFileOutputPath(rules, path); !output_path.empty()) {
        if (const Status copied = context.fs.CopyFile(path, output_path); copied.ok()) {
          ++outcome.copied;
        } else {
          report(copied);
        }
      }
      return FormatText(drop_text::kUnconvertedLine, {name, output_name});
  }
  return {};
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

}  // namespace

DropOutcome OnDropFiles(const DropContext& context, DropFields& fields,
                        std::span<const std::string> paths) {
  DropHost& host = context.host;
  DropOutcome outcome;
  host.ReadFields(fields);
  if (fields.from.empty() || fields.to.empty()) {
    host.Notice(drop_text::kEmptyNamesNotice);
    outcome.end = DropEnd::kRefused;
    return outcome;
  }
  const std::string from = fields.from;
  const std::string to = fields.to;
  const PathRules rules = context.fs.Rules();
  // A name with a separator would move outputs to other folders.
  if (HoldsSeparator(from, rules) || HoldsSeparator(to, rules)) {
    host.Notice(drop_text::kSeparatorInNamesNotice);
    outcome.end = DropEnd::kRefused;
    return outcome;
  }
  fields.result_log = drop_text::kLogHeader;
  // The heading reaches the host with the first path taken, or with the closing line.
  bool headed = false;
  auto head = [&] {
    if (!headed) host.AppendLog(drop_text::kLogHeader);
    headed = true;
  };
  HeldRoots held(context.fs);
  StaleSweep sweep(context.fs, host);
  bool abandoned = false;
  bool stopped = false;
  bool outputs_asked = false;  // the question about existing "$" files comes once per drop
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::string& path = paths[i];
    if (context.gate != nullptr) context.gate->Pass();
    if (context.stop_requested != nullptr &&
        context.stop_requested->load(std::memory_order_relaxed)) {
      stopped = true;
      break;
    }
    if (path.size() > rules.max_path) {
      host.Notice(drop_text::kPathTooLongNotice);
      outcome.end = DropEnd::kRefused;
      return outcome;
    }
    try {
      held.HoldFolderOf(path);
      head();
      if (context.fs.IsFolder(path)) {
        if (!ConvertDroppedFolder(context, fields, path, to, from, outcome)) return outcome;
        break;
      }
      if (!outputs_asked) {
        if (const std::string first = ExistingOutput(context, path); !first.empty()) {
          outputs_asked = true;
          if (!host.ConfirmOutputsOverwrite(first, ExistingOutputs(context, paths.subspan(i)))) {
            stopped = true;
            break;
          }
        }
      }
      Log(context, fields, HandleDroppedFile(context, path, to, from, sweep, outcome, abandoned));
    } catch (const std::bad_alloc&) {
      // Memory ran out (a folder batch ends by itself, with what it made): the drop ends as a
      // failure, the paths after this one untouched.
      ++outcome.failures;
      host.ReportFailure(
          Status(FsAction::kConvert, FsCode::kSystem, path, std::string(drop_text::kOutOfMemory)));
      Log(context, fields, drop_text::kStoppedLine);
      outcome.end = DropEnd::kFailed;
      return outcome;
    }
    if (abandoned) break;
  }
  head();
  Log(context, fields,
      stopped     ? drop_text::kStoppedLine
      : abandoned ? drop_text::kClosingAbandoned
                  : drop_text::kClosingDone);
  if (abandoned || stopped) outcome.end = DropEnd::kCancelled;
  return outcome;
}

}  // namespace zandrel
