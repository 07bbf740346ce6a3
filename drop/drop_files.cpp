#include "drop/drop_files.h"

#include "drop/folder_tree.h"
#include "drop/messages.h"
#include "engine/convert_file.h"
#include "engine/convert_name.h"
#include "engine/format_text.h"

namespace zandrel {
namespace {

// How the folder branch ended.
enum class FolderOutcome {
  kDone,    // the batch ran; the drop goes on to its closing line
  kFailed,  // the batch stopped; the handler has ended the drop
};

FolderOutcome ConvertDroppedFolder(const DropContext& context, DropFields& fields,
                                   const std::string& path, std::string_view to,
                                   std::string_view from) {
  const PathRules rules = context.fs.Rules();
  const std::size_t sep = FindLastChar(path, rules.separator, rules.code_page);
  const std::string parent_prefix = sep == std::string::npos ? std::string() : path.substr(0, sep);
  context.host.Notice(drop_text::kFolderNotice);
  const int r = ConvertFolderTree(context, parent_prefix, path, to, from);
  fields.result_log += drop_text::kFolderHeader;
  if (r >= 0) {
    std::string displayed;  // stays empty when the name is refused
    ConvertName(context.host, path, to, from, displayed);
    fields.result_log += FormatText(drop_text::kFolderDoneLine, {displayed, std::to_string(r)});
    return FolderOutcome::kDone;
  }
  fields.result_log += r == -2 ? drop_text::kFolderRefusedLine : drop_text::kFolderCancelledLine;
  context.host.ShowFields(fields);
  context.host.PassOn();
  context.host.ReleaseDropList();
  return FolderOutcome::kFailed;
}

}  // namespace

void OnDropFiles(const DropContext& context, DropFields& fields,
                 std::span<const std::string> paths) {
  DropHost& host = context.host;
  host.ReadFields(fields);
  if (fields.from.empty() || fields.to.empty()) {
    host.Notice(drop_text::kEmptyNamesNotice);
    host.ReleaseDropList();
    return;
  }
  const std::string from = fields.from;
  const std::string to = fields.to;
  fields.result_log = drop_text::kLogHeader;
  const PathRules rules = context.fs.Rules();
  const EngineContext engine{context.fs, host};
  int last_result = 0;
  for (const std::string& path : paths) {
    if (path.size() > rules.max_path) {
      host.Notice(drop_text::kPathTooLongNotice);
      host.ReleaseDropList();
      return;
    }
    if (context.fs.IsFolder(path)) {
      if (ConvertDroppedFolder(context, fields, path, to, from) == FolderOutcome::kFailed) return;
      break;
    }
    const std::size_t sep = FindLastChar(path, rules.separator, rules.code_page);
    const std::string name = sep == std::string::npos ? path : path.substr(sep + 1);
    const std::string output_name = "$" + name;
    std::string line;
    switch (ClassifyFile(context.file_types, output_name, rules.code_page)) {
      case FileClass::kUnknown:
        line = FormatText(drop_text::kSkipLine, {name});
        break;
      case FileClass::kConvert:
        last_result = ConvertFileContents(engine, path, to, from);
        if (last_result == -1) {
          line = FormatText(drop_text::kAbandonedLine, {name});
        } else if (last_result > 0) {
          line = FormatText(drop_text::kConvertedLine,
                            {name, output_name, std::to_string(last_result)});
        } else {
          line = FormatText(drop_text::kUnconvertedLine, {name, output_name});
        }
        break;
      case FileClass::kCopy:
        if (const std::string output_path = SingleFileOutputPath(rules, path);
            !output_path.empty()) {
          context.fs.CopyFile(path, output_path);
        }
        last_result = 0;
        line = FormatText(drop_text::kUnconvertedLine, {name, output_name});
        break;
    }
    fields.result_log += line;
    host.ShowFields(fields);
    if (last_result == -1) break;
  }
  host.ReleaseDropList();
  fields.result_log += last_result == -1 ? drop_text::kClosingAbandoned : drop_text::kClosingDone;
  host.ShowFields(fields);
  host.PassOn();
}

}  // namespace zandrel
