#pragma once

#include "engine/block_lender.h"
#include "engine/stream_limits.h"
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
// on in blocks; a line longer than a block is converted in windows, to the same bytes, with the
// site of a question cut to its context. On a stop, every line before the stopping one has been
// handed to `out` (and, of a line in windows, the windows before the stopping one). With
// `blocks` (the output's, say), the stream reads into blocks lent by it. `in` is read from its
// first byte: unchanged runs are copied from the file at those offsets where it names a
// KernelSource().
StreamOutcome ConvertStream(InputFile& in, OutputFile& out, const Pattern& pattern,
                            const PassContext& context, int& steps, const StreamLimits& limits = {},
                            BlockLender* blocks = nullptr);

// Converts the bytes of `source` as ConvertStream converts what it reads, to the same bytes and
// with the same questions, taking the runs of lines and windows where they lie. With `blocks`,
// each is lent to it as a view, so unchanged bytes are written from `source` itself.
StreamOutcome ConvertMappedStream(MappedFile& source, OutputFile& out, const Pattern& pattern,
                                  const PassContext& context, int& steps,
                                  const StreamLimits& limits = {}, BlockLender* blocks = nullptr);

}  // namespace zandrel
