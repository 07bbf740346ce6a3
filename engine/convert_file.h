#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/file_encoding.h"
#include "engine/file_remark.h"
#include "engine/name_forms.h"
#include "platform/file_system.h"
#include "platform/user_dialogs.h"

namespace zandrel {

// What the engine's file operations are given: the file system, the user, and which forms of
// `from` they replace.
struct EngineContext {
  FileSystem& fs;
  UserDialogs& dialogs;
  FormsChoice forms = {};
  LegacyText legacy = {};  // the code page of text that is neither UTF-16 nor UTF-8
};

// How the conversion of one file ended: the signed result each function defines, and the
// failure or refusal of a file-system call when one stopped it.
struct ConvertResult {
  int result = 0;
  Status failure;
  // Set when the contents were not converted in their own encoding: what was done instead
  // (converted as bytes, or copied unchanged with the result 0) and why.
  std::optional<FileRemark> remark;
  // What the text was read as; unset when the file was not read as text (it did not open, or
  // failed before its first bytes).
  std::optional<FileEncoding> encoding;
};

// Contents that begin with a UTF-16 byte-order mark (FF FE, FE FF) are converted as UTF-16 of
// that order (ConvertUtf16Stream); when `from` or `to` is no text of the code page, as bytes,
// with a remark. UTF-32 (FF FE 00 00) and UTF-16 text with a unit out of step are copied
// unchanged, with a remark, instead of being converted: the result is 0 and no question remains
// answered in the output. Everything else is converted as bytes of the code page.

// Converts `source_path` into "$" + its name beside it (the replacement before the searched
// string). Result: the step count (0 when `from` occurs nowhere); 0 also, with nothing written or
// nothing left and the failure set, when the source does not open, the output is the source
// itself, the output does not open, or a read or write fails (0 without a failure when the path
// holds no separator); -1 when cancelled or aborted. A new output that is not finished is
// deleted; an output that existed stays as it was.
ConvertResult ConvertFileContents(const EngineContext& context, const std::string& source_path,
                                  std::string_view to, std::string_view from);

// Converts `source_path` into `destination_path`. Result: the step count; -2 with nothing written
// when the destination is the source file itself; -1 when the user cancelled or the pass aborted,
// or, with the failure set, when either file does not open or a read or write fails (a new
// destination stays, holding every line before the stopping one; one that existed stays as it was).
ConvertResult ConvertFileContentsInto(const EngineContext& context,
                                      const std::string& destination_path,
                                      const std::string& source_path, std::string_view to,
                                      std::string_view from);

// "$" + the name of `path`, in its folder; empty when `path` holds no separator.
std::string SingleFileOutputPath(const PathRules& rules, std::string_view path);

}  // namespace zandrel
