#include "engine/convert_utf16_stream.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/find_units.h"
#include "engine/substitution_pass.h"

namespace zandrel {
namespace {

Status WriteUnits(OutputFile& out, std::u16string_view units) {
  return out.Write(std::string_view(reinterpret_cast<const char*>(units.data()), units.size() * 2));
}

// Reads UTF-16 text in large blocks and hands out runs of whole lines of whole units; a line
// longer than the buffer is handed out in windows instead, so memory follows the block, not the
// line or the file. Every unit read is checked for being in step before any of it is handed out.
class Utf16BlockReader {
 public:
  Utf16BlockReader(InputFile& in, bool swapped, std::size_t capacity)
      : in_(in),
        buffer_(new char16_t[capacity]),
        capacity_(capacity),
        line_feed_(StoredUnit(u'\n', swapped)),
        stray_line_feed_(StoredUnit(0x0A00, swapped)),
        stray_return_(StoredUnit(0x0D00, swapped)),
        reversed_mark_(StoredUnit(0xFFFE, swapped)) {}

  char16_t line_feed() const { return line_feed_; }

  // The next run of whole lines (the last line may lack its line feed), or, when `windowed`, the
  // first window onto a line that does not fit the buffer; empty at the end. The read's failure
  // when one fails; a kEncoding failure when a unit is out of step.
  Status Next(std::u16string_view& lines, bool& windowed) {
    // Keep the incomplete line left from the last run (and an odd byte) at the front.
    if (begin_ > 0) Drop(begin_);
    for (;;) {
      const std::size_t units = end_bytes_ / 2;
      const std::u16string_view all(buffer_.get(), units);
      if (Status checked = Check(all); !checked.ok()) return checked;
      const std::size_t last = FindLastUnit(all, line_feed_, scanned_, units);
      if (last != std::u16string_view::npos || at_end_) {
        const std::size_t stop = last != std::u16string_view::npos ? last + 1 : units;
        lines = all.substr(0, stop);
        begin_ = stop;
        // What is left is the part after the last line feed: it holds none.
        scanned_ = units - stop;
        windowed = false;
        return Status::Ok();
      }
      scanned_ = units;
      if (end_bytes_ == 2 * capacity_) {
        window_end_ = units;
        lines = all;
        windowed = true;
        return Status::Ok();
      }
      if (Status read = Fill(); !read.ok()) return read;
    }
  }

  // The next window onto the line in windows: it begins with the last `carried` units of the
  // window before, and holds as much more of the line as fits; `last` when it ends the line
  // (after its line feed, or at the end of the file). Failures as for Next.
  Status NextWindow(std::size_t carried, std::u16string_view& window, bool& last) {
    Drop(window_end_ - carried);
    for (;;) {
      const std::size_t units = end_bytes_ / 2;
      const std::u16string_view all(buffer_.get(), units);
      if (Status checked = Check(all); !checked.ok()) return checked;
      const std::size_t nl = all.find(line_feed_);
      last = nl != std::u16string_view::npos || at_end_;
      if (last || end_bytes_ == 2 * capacity_) {
        window_end_ = nl != std::u16string_view::npos ? nl + 1 : units;
        // After the line's last window, the lines behind it follow, not yet searched.
        begin_ = last ? window_end_ : 0;
        scanned_ = 0;
        window = all.substr(0, window_end_);
        return Status::Ok();
      }
      if (Status read = Fill(); !read.ok()) return read;
    }
  }

  // At the end: the last byte of a file of an odd size, which belongs to no unit.
  std::optional<char> odd_byte() const {
    if (end_bytes_ % 2 == 0) return std::nullopt;
    return bytes()[end_bytes_ - 1];
  }

 private:
  char* bytes() { return reinterpret_cast<char*>(buffer_.get()); }
  const char* bytes() const { return reinterpret_cast<const char*>(buffer_.get()); }

  // Drops the first `units` units of the buffer, moving the rest to its front.
  void Drop(std::size_t units) {
    std::memmove(bytes(), bytes() + 2 * units, end_bytes_ - 2 * units);
    end_bytes_ -= 2 * units;
    base_units_ += units;
    checked_ -= units;
  }

  // Checks the units of `all` not checked yet for being in step.
  Status Check(std::u16string_view all) {
    const std::size_t stray =
        FindAnyOfUnits(all, stray_line_feed_, stray_return_, reversed_mark_, checked_);
    if (stray != std::u16string_view::npos) return OutOfStep(stray, all[stray]);
    checked_ = all.size();
    return Status::Ok();
  }

  // Reads into the free end of the buffer, which must have room.
  Status Fill() {
    const StatusOr<std::size_t> n = in_.Read(bytes() + end_bytes_, 2 * capacity_ - end_bytes_);
    if (!n) return n.status();
    if (*n == 0) at_end_ = true;
    end_bytes_ += *n;
    return Status::Ok();
  }

  Status OutOfStep(std::size_t at, char16_t unit) const {
    const std::string where = std::to_string(2 * (base_units_ + at));
    return Status(FsAction::kConvert, FsCode::kEncoding, {},
                  unit != reversed_mark_
                      ? "UTF-16 text out of step at byte " + where +
                            " (a byte missing or extra, or the other byte order)"
                      : "UTF-16 byte-order mark of the other order at byte " + where);
  }

  InputFile& in_;
  std::unique_ptr<char16_t[]> buffer_;
  std::size_t capacity_;  // in units
  const char16_t line_feed_, stray_line_feed_, stray_return_, reversed_mark_;
  std::size_t begin_ = 0;       // units handed out, still at the front
  std::size_t end_bytes_ = 0;   // bytes held
  std::size_t checked_ = 0;     // units checked for being in step
  std::size_t scanned_ = 0;     // units known to hold no line feed, once `begin_` is dropped
  std::size_t window_end_ = 0;  // the end of the window handed out last
  std::size_t base_units_ = 0;  // units of the file before the buffer's front
  bool at_end_ = false;
};

// Converts the line whose first window is `window` (from `line_begin` on), window by window,
// writing each converted window; kDone when the whole line was converted.
template <pass_detail::FormCount kCount>
StreamOutcome ConvertInWindows(Utf16BlockReader& reader, std::u16string_view window,
                               std::size_t line_begin, OutputFile& out,
                               const pass_detail::PassPatterns<Utf16Pattern>& patterns,
                               const PassContext& context, int& steps, const StreamLimits& limits,
                               std::u16string& converted) {
  pass_detail::Pass<Utf16Pattern, pass_detail::PassShape::kWindows, kCount> pass(
      patterns, context, converted, line_begin, limits.site_context, limits.flush_at / 2);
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
    if (Status written = WriteUnits(out, converted); !written.ok()) {
      return {StreamResult::kWriteFailed, std::move(written)};
    }
    if (pass.done()) return {StreamResult::kDone, {}};
    if (Status read = reader.NextWindow(pass.carried(), window, last); !read.ok()) {
      const StreamResult result =
          read.code() == FsCode::kEncoding ? StreamResult::kUnsound : StreamResult::kReadFailed;
      return {result, std::move(read)};
    }
  }
}

// Converts one line, whole, with the patterns.
template <pass_detail::FormCount kCount>
PassResult ConvertLine(const pass_detail::PassPatterns<Utf16Pattern>& patterns,
                       std::u16string_view line, int& steps, const PassContext& context,
                       std::u16string& out) {
  if constexpr (kCount == pass_detail::FormCount::kOne) {
    return SubstituteUtf16(patterns.patterns[0], line, patterns.states[0], steps, context, out);
  } else {
    return pass_detail::RunFormsPass(patterns, line, steps, context, out);
  }
}

// ConvertUtf16Stream with the patterns (the first is `from` itself), all of one byte order.
template <pass_detail::FormCount kCount>
StreamOutcome ConvertLines(InputFile& in, OutputFile& out,
                           const pass_detail::PassPatterns<Utf16Pattern>& patterns,
                           const PassContext& context, int& steps, const StreamLimits& limits) {
  std::size_t longest = 0;
  for (const Utf16Pattern& pattern : patterns.patterns) {
    longest = std::max(longest, pattern.from_size());
  }
  Utf16BlockReader reader(in, patterns.patterns[0].swapped(), BufferUnits(limits, 2, longest));
  constexpr bool kMany = kCount == pass_detail::FormCount::kMany;
  pass_detail::FormSearch<Utf16Pattern> search(patterns.patterns);  // with several patterns
  const char16_t lf = reader.line_feed();
  // Lines are counted only for dialogs that show where a question's variant was met.
  const bool count_lines = context.dialogs.WantsVariantSites();
  PassContext line_context = context;
  line_context.line_number = 1;  // of the line at `counted`
  std::u16string converted;      // one converted line
  std::u16string_view lines;
  bool at_mark = true;
  for (;;) {
    bool windowed = false;
    if (Status read = reader.Next(lines, windowed); !read.ok()) {
      const StreamResult result =
          read.code() == FsCode::kEncoding ? StreamResult::kUnsound : StreamResult::kReadFailed;
      return {result, std::move(read)};
    }
    if (lines.empty()) {
      if (const std::optional<char> odd = reader.odd_byte()) {
        if (Status written = out.Write(std::string_view(&*odd, 1)); !written.ok()) {
          return {StreamResult::kWriteFailed, std::move(written)};
        }
      }
      return {StreamResult::kDone, {}};
    }
    // The byte-order mark is no text: it is written as it is and never searched.
    std::size_t pos = 0;
    std::size_t counted = 0;
    if (at_mark) {
      if (Status written = WriteUnits(out, lines.substr(0, 1)); !written.ok()) {
        return {StreamResult::kWriteFailed, std::move(written)};
      }
      pos = 1;
      at_mark = false;
    }
    if (windowed) {
      StreamOutcome line =
          ConvertInWindows<kCount>(reader, lines, pos, out, patterns,
                                   count_lines ? line_context : context, steps, limits, converted);
      if (line.result != StreamResult::kDone) return line;
      ++line_context.line_number;
      continue;
    }
    if constexpr (kMany) search.Reset(lines);
    while (pos < lines.size()) {
      std::size_t form = 0;
      const std::size_t hit =
          kMany ? search.Find(pos, form) : patterns.patterns[0].FindAnyCase(lines, pos);
      if (hit == std::u16string_view::npos) break;
      // Lines before the candidate's line hold no occurrence: pass them on unchanged.
      std::size_t line_begin = pos;
      if (const std::size_t nl = FindLastUnit(lines, lf, pos, hit);
          nl != std::u16string_view::npos) {
        line_begin = nl + 1;
      }
      const std::size_t nl = lines.find(lf, hit);
      const std::size_t line_end = nl != std::u16string_view::npos ? nl + 1 : lines.size();
      if (line_begin > pos) {
        if (Status written = WriteUnits(out, lines.substr(pos, line_begin - pos)); !written.ok()) {
          return {StreamResult::kWriteFailed, std::move(written)};
        }
      }
      if (count_lines) {
        line_context.line_number +=
            std::count(lines.begin() + counted, lines.begin() + line_begin, lf);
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
      if (Status written = WriteUnits(out, converted); !written.ok()) {
        return {StreamResult::kWriteFailed, std::move(written)};
      }
      pos = line_end;
    }
    if (pos < lines.size()) {
      if (Status written = WriteUnits(out, lines.substr(pos)); !written.ok()) {
        return {StreamResult::kWriteFailed, std::move(written)};
      }
    }
    if (count_lines)
      line_context.line_number += std::count(lines.begin() + counted, lines.end(), lf);
  }
}

}  // namespace

StreamOutcome ConvertUtf16Stream(InputFile& in, OutputFile& out, const Utf16Pattern& pattern,
                                 const PassContext& context, int& steps,
                                 const StreamLimits& limits) {
  if (context.forms.rule == FormsRule::kAsTyped) {
    VariantState state;
    return ConvertLines<pass_detail::FormCount::kOne>(in, out, {{&pattern, 1}, {&state, 1}},
                                                      context, steps, limits);
  }
  const std::vector<Utf16Pattern> patterns = FormPatterns(pattern, context.forms.rule);
  std::vector<VariantState> states(patterns.size());
  std::array<long, kMaxForms> counts{};
  StreamOutcome outcome = ConvertLines<pass_detail::FormCount::kMany>(
      in, out, {patterns, states, counts.data()}, context, steps, limits);
  if (outcome.result == StreamResult::kDone && context.forms.tally != nullptr) {
    for (std::size_t k = 0; k < patterns.size(); ++k) context.forms.tally->Add(k, counts[k]);
  }
  return outcome;
}

}  // namespace zandrel
