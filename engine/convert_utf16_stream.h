#pragma once

#include "engine/convert_stream.h"
#include "engine/substitute_utf16.h"

namespace zandrel {

// Converts `in`, UTF-16 text from its byte-order mark on in the order `pattern` was made for,
// into `out` line by line (a line ends after its line feed unit) with one fresh VariantState,
// adding the steps to `steps`. The mark, the line ends, every unit outside a replacement and an
// odd last byte are written as they were read; a line longer than a block is converted in
// windows, as ConvertStream does. kUnsound, before any line (or window of a line longer than a
// block) that holds a unit out of step is handed on, when the text holds the unit U+0A00 or
// U+0D00 (a line feed or carriage return whose bytes are out of step: a byte missing or extra,
// or the other byte order) or U+FFFE (a mark of the other order).
StreamOutcome ConvertUtf16Stream(InputFile& in, OutputFile& out, const Utf16Pattern& pattern,
                                 const PassContext& context, int& steps,
                                 const StreamLimits& limits = {});

}  // namespace zandrel
