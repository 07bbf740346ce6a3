#include "engine/convert_stream.h"

#include <cstring>

#include "engine/case_forms.h"

namespace zandrel {
namespace {

constexpr std::size_t kBlock = 1 << 20;

// Reads `in` in large blocks and hands out runs of whole lines; a line longer than the buffer
// makes it grow, so memory follows the longest line, not the file.
class BlockReader {
 public:
  explicit BlockReader(InputFile& in) : in_(in), buffer_(kBlock, '\0') {}

  // The next run of whole lines (the last line of the file may lack its line feed); empty at the
  // end. false on a read error.
  bool Next(std::string_view& lines) {
    // Keep the incomplete line left from the last run at the front.
    if (begin_ > 0) {
      std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
    }
    std::size_t scanned = 0;
    for (;;) {
      const void* nl = std::memchr(buffer_.data() + scanned, '\n', end_ - scanned);
      if (nl != nullptr || at_end_) {
        std::size_t stop = end_;
        if (nl != nullptr) {
          const void* last = ::memrchr(buffer_.data(), '\n', end_);
          stop = static_cast<const char*>(last) - buffer_.data() + 1;
        }
        lines = std::string_view(buffer_.data(), stop);
        begin_ = stop;
        return true;
      }
      scanned = end_;
      if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
      const long n = in_.Read(buffer_.data() + end_, buffer_.size() - end_);
      if (n < 0) return false;
      if (n == 0) at_end_ = true;
      end_ += static_cast<std::size_t>(n);
    }
  }

 private:
  InputFile& in_;
  std::string buffer_;
  std::size_t begin_ = 0, end_ = 0;
  bool at_end_ = false;
};

}  // namespace

StreamResult ConvertStream(InputFile& in, OutputFile& out, Pattern& pattern,
                           const PassContext& context, int& steps) {
  BlockReader reader(in);
  VariantState state;
  std::string upper;      // upper-cased copy of the current run, searched for candidates
  std::string converted;  // one converted line
  const std::string& needle = pattern.needle();
  std::string_view lines;
  for (;;) {
    if (!reader.Next(lines)) return StreamResult::kReadFailed;
    if (lines.empty()) return StreamResult::kDone;
    std::string_view searched = lines;
    if (pattern.has_letters()) {
      if (upper.size() < lines.size()) upper.resize(lines.size());
      UpperBytes(lines.data(), lines.size(), upper.data());
      searched = std::string_view(upper.data(), lines.size());
    }
    std::size_t pos = 0;
    while (pos < lines.size()) {
      const std::size_t hit = FindBytes(searched, needle, pos);
      if (hit == std::string_view::npos) break;
      // Lines before the candidate's line hold no occurrence: pass them on unchanged.
      std::size_t line_begin = pos;
      if (const void* nl = ::memrchr(lines.data() + pos, '\n', hit - pos)) {
        line_begin = static_cast<const char*>(nl) - lines.data() + 1;
      }
      const void* nl = std::memchr(lines.data() + hit, '\n', lines.size() - hit);
      const std::size_t line_end =
          nl ? static_cast<const char*>(nl) - lines.data() + 1 : lines.size();
      if (line_begin > pos && !out.Write(lines.substr(pos, line_begin - pos))) {
        return StreamResult::kWriteFailed;
      }
      converted.clear();
      switch (SubstituteText(pattern, lines.substr(line_begin, line_end - line_begin), state,
                             steps, context, converted)) {
        case PassResult::kDone:
          break;
        case PassResult::kCancelled:
          return StreamResult::kCancelled;
        case PassResult::kAborted:
          return StreamResult::kAborted;
      }
      if (!out.Write(converted)) return StreamResult::kWriteFailed;
      pos = line_end;
    }
    if (pos < lines.size() && !out.Write(lines.substr(pos))) return StreamResult::kWriteFailed;
  }
}

}  // namespace zandrel
