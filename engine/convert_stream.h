#pragma once

#include "engine/substitute_text.h"
#include "platform/file_system.h"

namespace zandrel {

// How the conversion of one file's contents ended.
enum class StreamResult {
  kDone,
  kCancelled,
  kAborted,
  kReadFailed,
  kWriteFailed,
  kUnsound,  // the text is not sound in its encoding; nothing more was converted
};

// How the conversion ended, and the failure of a read or write.
struct StreamOutcome {
  StreamResult result = StreamResult::kDone;
  Status failure;  // set for kReadFailed and kWriteFailed; for kUnsound, why (kEncoding, no path)
};

// Converts `in` into `out` line by line (a line ends after its line feed; the last may have none)
// with one fresh VariantState, adding the steps to `steps`. Lines without an occurrence are passed
// on in blocks. On a stop, every line before the stopping one has been handed to `out`.
StreamOutcome ConvertStream(InputFile& in, OutputFile& out, const Pattern& pattern,
                            const PassContext& context, int& steps);

}  // namespace zandrel
