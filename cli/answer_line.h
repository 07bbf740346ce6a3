#pragma once

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <string>

namespace zandrel {

// The longest answer line kept; a longer one is read to its end and discarded.
inline constexpr std::size_t kMaxAnswerLine = 4096;

// What reading one answer line gave.
enum class AnswerLine {
  kLine,     // a line, without its line end ("\n" or "\r\n")
  kTooLong,  // a line longer than kMaxAnswerLine, read to its end and discarded
  kEnd,      // the input ended (or failed) before any byte
};

// Reads one line of `in` into `line`; a last line without its line feed still counts. A read
// interrupted by a signal goes on, unless `stop` is set: then the input has ended, as it has
// when `in` is null.
AnswerLine ReadAnswerLine(std::FILE* in, std::string& line,
                          const std::atomic<bool>* stop = nullptr);

}  // namespace zandrel
