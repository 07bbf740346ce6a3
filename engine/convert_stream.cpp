#include "engine/convert_stream.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/find_bytes.h"
#include "engine/memory_search.h"
#include "engine/substitution_pass.h"

namespace zandrel {
namespace {

// Gives a block back to the lender it came from, or frees it when it has none.
struct BlockGiver {
  BlockLender* lender = nullptr;
  void operator()(char* block) const {
    if (lender != nullptr) {
      lender->Return(block);
    } else {
      delete[] block;
    }
  }
};

// Reads `in` in large blocks and hands out runs of whole lines; a line longer than the buffer is
// handed out in windows instead, so memory follows the block, not the line or the file. With a
// lender, each run of lines is read into a block of its own, never changed once handed out.
class BlockReader {
 public:
  // The buffer is left uninitialised: clearing a megabyte per file would cost more than reading
  // a small file.
  BlockReader(InputFile& in, std::size_t capacity, BlockLender* lender)
      : in_(in),
        buffer_(lender != nullptr ? lender->Lend(capacity) : new char[capacity],
                BlockGiver{lender}),
        capacity_(capacity) {}

  // The next run of whole lines (the last line of the file may lack its line feed), or, when
  // `windowed`, the first window onto a line that does not fit the buffer; empty at the end. The
  // read's failure when one fails.
  Status Next(std::string_view& lines, bool& windowed) {
    // Keep the incomplete line left from the last run at the front.
    if (begin_ > 0) {
      if (BlockLender* lender = buffer_.get_deleter().lender) {
        char* fresh = lender->Lend(capacity_);
        std::memcpy(fresh, buffer_.get() + begin_, end_ - begin_);
        buffer_.reset(fresh);  // the block handed out goes back
      } else {
        std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
      }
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
        windowed = false;
        return Status::Ok();
      }
      scanned = end_;
      if (end_ == capacity_) {
        window_end_ = end_;
        lines = std::string_view(buffer_.get(), end_);
        windowed = true;
        return Status::Ok();
      }
      if (Status read = Fill(); !read.ok()) return read;
    }
  }

  // The next window onto the line in windows: it begins with the last `carried` bytes of the
  // window before, and holds as much more of the line as fits; `last` when it ends the line
  // (after its line feed, or at the end of the file). The read's failure when one fails.
  Status NextWindow(std::size_t carried, std::string_view& window, bool& last) {
    const std::size_t from = window_end_ - carried;
    std::memmove(buffer_.get(), buffer_.get() + from, end_ - from);
    end_ -= from;
    std::size_t scanned = 0;
    for (;;) {
      const void* nl = std::memchr(buffer_.get() + scanned, '\n', end_ - scanned);
      last = nl != nullptr || at_end_;
      if (last || end_ == capacity_) {
        window_end_ = nl != nullptr ? static_cast<const char*>(nl) - buffer_.get() + 1 : end_;
        // After the line's last window, the lines behind it follow.
        begin_ = last ? window_end_ : 0;
        window = std::string_view(buffer_.get(), window_end_);
        return Status::Ok();
      }
      scanned = end_;
      if (Status read = Fill(); !read.ok()) return read;
    }
  }

 private:
  // Reads into the free end of the buffer, which must have room.
  Status Fill() {
    const StatusOr<std::size_t> n = in_.Read(buffer_.get() + end_, capacity_ - end_);
    if (!n) return n.status();
    if (*n == 0) at_end_ = true;
    end_ += *n;
    return Status::Ok();
  }

  InputFile& in_;
  std::unique_ptr<char[], BlockGiver> buffer_;
  std::size_t capacity_;
  std::size_t begin_ = 0, end_ = 0;
  std::size_t window_end_ = 0;  // the end of the window handed out last
  bool at_end_ = false;
};

// Converts the line whose first window is `window`, window by window, writing each converted
// window; kDone when the whole line was converted.
template <pass_detail::FormCount kCount>
StreamOutcome ConvertInWindows(BlockReader& reader, std::string_view window, OutputFile& out,
                               const pass_detail::PassPatterns<Pattern>& patterns,
                               const PassContext& context, int& steps, const StreamLimits& limits,
                               std::string& converted) {
  pass_detail::Pass<Pattern, pass_detail::PassShape::kWindows, kCount> pass(
      patterns, context, converted, 0, limits.site_context, limits.flush_at);
  bool last = false;
  for (;;) {
    converted.clear();
    switch (pass.RunWindow(window, last, steps)) {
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
    if (pass.done()) return {StreamResult::kDone, {}};
    if (Status read = reader.NextWindow(pass.carried(), window, last); !read.ok()) {
      return {StreamResult::kReadFailed, std::move(read)};
    }
  }
}

// Converts one line, whole, with the patterns.
template <pass_detail::FormCount kCount>
PassResult ConvertLine(const pass_detail::PassPatterns<Pattern>& patterns, std::string_view line,
                       int& steps, const PassContext& context, std::string& out) {
  if constexpr (kCount == pass_detail::FormCount::kOne) {
    return SubstituteText(patterns.patterns[0], line, patterns.states[0], steps, context, out);
  } else {
    return pass_detail::RunFormsPass(patterns, line, steps, context, out);
  }
}

// ConvertStream with the patterns (the first is `from` itself).
template <pass_detail::FormCount kCount>
StreamOutcome ConvertLines(InputFile& in, OutputFile& out,
                           const pass_detail::PassPatterns<Pattern>& patterns,
                           const PassContext& context, int& steps, const StreamLimits& limits,
                           BlockLender* blocks) {
  std::size_t longest = 0;
  for (const Pattern& pattern : patterns.patterns) longest = std::max(longest, pattern.from_size());
  BlockReader reader(in, BufferUnits(limits, 1, longest), blocks);
  constexpr bool kMany = kCount == pass_detail::FormCount::kMany;
  pass_detail::FormSearch<Pattern> search(patterns.patterns);  // with several patterns
  // Lines are counted only for dialogs that show where a question's variant was met.
  const bool count_lines = context.dialogs.WantsVariantSites();
  PassContext line_context = context;
  line_context.line_number = 1;  // of the line at `counted`
  std::string converted;         // one converted line
  std::string_view lines;
  for (;;) {
    bool windowed = false;
    if (Status read = reader.Next(lines, windowed); !read.ok()) {
      return {StreamResult::kReadFailed, std::move(read)};
    }
    if (lines.empty()) return {StreamResult::kDone, {}};
    if (windowed) {
      StreamOutcome line =
          ConvertInWindows<kCount>(reader, lines, out, patterns,
                                   count_lines ? line_context : context, steps, limits, converted);
      if (line.result != StreamResult::kDone) return line;
      ++line_context.line_number;
      continue;
    }
    std::size_t pos = 0;
    std::size_t counted = 0;
    if constexpr (kMany) search.Reset(lines);
    while (pos < lines.size()) {
      std::size_t form = 0;
      const std::size_t hit =
          kMany ? search.Find(pos, form) : patterns.patterns[0].FindAnyCase(lines, pos);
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
      switch (ConvertLine<kCount>(patterns, lines.substr(line_begin, line_end - line_begin), steps,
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

}  // namespace

StreamOutcome ConvertStream(InputFile& in, OutputFile& out, const Pattern& pattern,
                            const PassContext& context, int& steps, const StreamLimits& limits,
                            BlockLender* blocks) {
  if (context.forms.rule == FormsRule::kAsTyped) {
    VariantState state;
    return ConvertLines<pass_detail::FormCount::kOne>(in, out, {{&pattern, 1}, {&state, 1}},
                                                      context, steps, limits, blocks);
  }
  const std::vector<Pattern> patterns = FormPatterns(pattern, context.forms.rule);
  std::vector<VariantState> states(patterns.size());
  std::array<long, kMaxForms> counts{};
  StreamOutcome outcome = ConvertLines<pass_detail::FormCount::kMany>(
      in, out, {patterns, states, counts.data()}, context, steps, limits, blocks);
  if (outcome.result == StreamResult::kDone && context.forms.tally != nullptr) {
    for (std::size_t k = 0; k < patterns.size(); ++k) context.forms.tally->Add(k, counts[k]);
  }
  return outcome;
}

}  // namespace zandrel
