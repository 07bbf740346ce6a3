#include "cli/answer_line.h"

#include <cerrno>

namespace zandrel {

AnswerLine ReadAnswerLine(std::FILE* in, std::string& line, const std::atomic<bool>* stop) {
  line.clear();
  if (in == nullptr) return AnswerLine::kEnd;
  std::size_t length = 0;  // bytes of the line read, kept or not
  for (;;) {
    const int c = std::fgetc(in);
    if (c == EOF) {
      if (std::ferror(in) && errno == EINTR) {
        std::clearerr(in);
        if (stop != nullptr && stop->load()) return AnswerLine::kEnd;
        continue;
      }
      if (length == 0) return AnswerLine::kEnd;
      break;
    }
    if (c == '\n') break;
    // One byte past the limit is kept, so that a "\r" before the line feed still fits.
    if (++length <= kMaxAnswerLine + 1) line += static_cast<char>(c);
  }
  if (!line.empty() && line.back() == '\r' && length == line.size()) {
    line.pop_back();
    --length;
  }
  if (length > kMaxAnswerLine) {
    line.clear();
    return AnswerLine::kTooLong;
  }
  return AnswerLine::kLine;
}

}  // namespace zandrel
