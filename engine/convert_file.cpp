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

namespace {

Status SameFileRefusal(const std::string& destination) {
  return Status(FsAction::kWrite, FsCode::kSameFile, destination, "the destination is the source");
}

}  // namespace

ConvertResult ConvertFileContents(const EngineContext& context, const std::string& source_path,
                                  std::string_view to, std::string_view from) {
  auto in = context.fs.OpenRead(source_path);
  if (!in) return {0, in.status()};
  const std::string output_path = SingleFileOutputPath(context.fs.Rules(), source_path);
  if (output_path.empty()) return {0, {}};
  // An output that is a link to the source would be emptied before it is read.
  if (context.fs.SameFile(source_path, output_path)) return {0, SameFileRefusal(output_path)};
  auto out = context.fs.OpenWrite(output_path, (*in)->Permissions());
  if (!out) return {0, out.status()};
  Pattern pattern(to, from);
  int steps = 0;
  StreamOutcome stream = ConvertStream(
      **in, **out, pattern, PassContext{context.dialogs, Question::kSingleFile, {}}, steps);
  Status closed = (*out)->Close();
  in.value().reset();
  if (stream.result == StreamResult::kDone && closed.ok()) return {steps, {}};
  context.fs.Remove(output_path);
  if (stream.result == StreamResult::kCancelled || stream.result == StreamResult::kAborted) {
    return {-1, {}};
  }
  return {0, stream.failure.ok() ? std::move(closed) : std::move(stream.failure)};
}

ConvertResult ConvertFileContentsInto(const EngineContext& context,
                                      const std::string& destination_path,
                                      const std::string& source_path, std::string_view to,
                                      std::string_view from) {
  if (context.fs.SameFile(source_path, destination_path)) {
    return {-2, SameFileRefusal(destination_path)};
  }
  auto in = context.fs.OpenRead(source_path);
  if (!in) return {-1, in.status()};
  auto out = context.fs.OpenWrite(destination_path, (*in)->Permissions());
  if (!out) return {-1, out.status()};
  Pattern pattern(to, from);
  int steps = 0;
  StreamOutcome stream =
      ConvertStream(**in, **out, pattern,
                    PassContext{context.dialogs, Question::kFolderFile, source_path}, steps);
  Status closed = (*out)->Close();
  if (stream.result == StreamResult::kDone && closed.ok()) return {steps, {}};
  if (!stream.failure.ok()) return {-1, std::move(stream.failure)};
  return {-1, stream.result == StreamResult::kDone ? std::move(closed) : Status()};
}

}  // namespace zandrel
