#include "engine/convert_file.h"

#include "engine/convert_stream.h"
#include "platform/code_page.h"

namespace zandrel {

std::string SingleFileOutputPath(const PathRules& rules, std::string_view path) {
  const std::size_t sep = FindLastChar(path, rules.separator, rules.code_page);
  if (sep == std::string_view::npos) return {};
  std::string out(path.substr(0, sep + 1));
  out += '$';
  out.append(path.substr(sep + 1));
  return out;
}

int ConvertFileContents(const EngineContext& context, const std::string& source_path,
                        std::string_view to, std::string_view from) {
  auto in = context.fs.OpenRead(source_path);
  if (!in) return 0;
  const std::string output_path = SingleFileOutputPath(context.fs.Rules(), source_path);
  // An output that is a link to the source would be emptied before it is read.
  if (output_path.empty() || context.fs.SameFile(source_path, output_path)) return 0;
  auto out = context.fs.OpenWrite(output_path, in->Permissions());
  if (!out) return 0;
  Pattern pattern(to, from);
  int steps = 0;
  const StreamResult result = ConvertStream(
      *in, *out, pattern, PassContext{context.dialogs, Question::kSingleFile, {}}, steps);
  const bool closed = out->Close();
  in.reset();
  if (result == StreamResult::kDone && closed) return steps;
  context.fs.Remove(output_path);
  return result == StreamResult::kCancelled || result == StreamResult::kAborted ? -1 : 0;
}

int ConvertFileContentsInto(const EngineContext& context, const std::string& destination_path,
                            const std::string& source_path, std::string_view to,
                            std::string_view from) {
  if (context.fs.SameFile(source_path, destination_path)) return -2;
  auto in = context.fs.OpenRead(source_path);
  if (!in) return -1;
  auto out = context.fs.OpenWrite(destination_path, in->Permissions());
  if (!out) return -1;
  Pattern pattern(to, from);
  int steps = 0;
  const StreamResult result = ConvertStream(
      *in, *out, pattern, PassContext{context.dialogs, Question::kFolderFile, source_path}, steps);
  const bool closed = out->Close();
  return result == StreamResult::kDone && closed ? steps : -1;
}

}  // namespace zandrel
