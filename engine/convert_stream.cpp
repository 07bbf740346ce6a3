#include "engine/convert_stream.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/find_bytes.h"
#include "engine/memory_search.h"

namespace zandrel {
namespace {

constexpr std::size_t kBlock = 1 << 20;

// Reads `in` in large blocks and hands out runs of whole lines; a line longer than the buffer
// makes it grow, so memory follows the longest line, not the file.
class BlockReader {
 public:
  // The buffer is left uninitialised: clearing a megabyte per file would cost more than reading
  // a small file.
  explicit BlockReader(InputFile& in) : in_(in), buffer_(new char[kBlock]), capacity_(kBlock) {}

  // The next run of whole lines (the last line of the file may lack its line feed); empty at the
  // end. The read's failure when one fails.
  Status Next(std::string_view& lines) {
    // Keep the incomplete line left from the last run at the front.
    if (begin_ > 0) {
      std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
    }
    std::size_t scanned = 0;
    for (;;) {
      const void* nl = std::memchr(buffer_.get() + scanned, '\n', end_ - scanned);
      if (nl != nullptr || at_end_) {
        std::size_t stop = end_;
        if (nl != nullptr) {
          const void* last = FindLastByte(buffer_.get(), end_, '\n');
          stop = static_cast<const char*>(last) - buffer_.get() + 1;
        }
        lines = std::string_view(buffer_.get(), stop);
        begin_ = stop;
        return Status::Ok();
      }
      scanned = end_;
      if (end_ == capacity_) Grow();
      const StatusOr<std::size_t> n = in_.Read(buffer_.get() + end_, capacity_ - end_);
      if (!n) return n.status();
      if (*n == 0) at_end_ = true;
      end_ += *n;
    }
  }

 private:
  void Grow() {
    std::unique_ptr<char[]> bigger(new char[capacity_ * 2]);
    std::memcpy(bigger.get(), buffer_.get(), end_);
    buffer_ = std::move(bigger);
    capacity_ *= 2;
  }

  InputFile& in_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_;
  std::size_t begin_ = 0, end_ = 0;
  bool at_end_ = false;
};

}  // namespace

StreamOutcome ConvertStream(InputFile& in, OutputFile& out, const Pattern& pattern,
                            const PassContext& context, int& steps) {
  BlockReader reader(in);
  // Lines are counted only for dialogs that show where a question's variant was met.
  const bool count_lines = context.dialogs.WantsVariantSites();
  PassContext line_context = context;
  line_context.line_number = 1;  // of the line at `counted`
  VariantState state;
  std::string converted;  // one converted line
  std::string_view lines;
  for (;;) {
    if (Status read = reader.Next(lines); !read.ok()) {
      return {StreamResult::kReadFailed, std::move(read)};
    }
    if (lines.empty()) return {StreamResult::kDone, {}};
    std::size_t pos = 0;
    std::size_t counted = 0;
    while (pos < lines.size()) {
      const std::size_t hit = pattern.FindAnyCase(lines, pos);
      if (hit == std::string_view::npos) break;
      // Lines before the candidate's line hold no occurrence: pass them on unchanged.
      std::size_t line_begin = pos;
      if (const void* nl = FindLastByte(lines.data() + pos, hit - pos, '\n')) {
        line_begin = static_cast<const char*>(nl) - lines.data() + 1;
      }
      const void* nl = std::memchr(lines.data() + hit, '\n', lines.size() - hit);
      const std::size_t line_end =
          nl ? static_cast<const char*>(nl) - lines.data() + 1 : lines.size();
      if (line_begin > pos) {
        if (Status written = out.Write(lines.substr(pos, line_begin - pos)); !written.ok()) {
          return {StreamResult::kWriteFailed, std::move(written)};
        }
      }
      if (count_lines) {
        line_context.line_number +=
            std::count(lines.begin() + counted, lines.begin() + line_begin, '\n');
        counted = line_begin;
      }
      converted.clear();
      switch (SubstituteText(pattern, lines.substr(line_begin, line_end - line_begin), state, steps,
                             count_lines ? line_context : context, converted)) {
        case PassResult::kDone:
          break;
        case PassResult::kCancelled:
          return {StreamResult::kCancelled, {}};
        case PassResult::kAborted:
          return {StreamResult::kAborted, {}};
      }
      if (Status written = out.Write(converted); !written.ok()) {
        return {StreamResult::kWriteFailed, std::move(written)};
      }
      pos = line_end;
    }
    if (pos < lines.size()) {
      if (Status written = out.Write(lines.substr(pos)); !written.ok()) {
        return {StreamResult::kWriteFailed, std::move(written)};
      }
    }
    if (count_lines)
      line_context.line_number += std::count(lines.begin() + counted, lines.end(), '\n');
  }
}

}  // namespace zandrel
