#include "engine/convert_utf16_stream.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "engine/find_units.h"

namespace zandrel {
namespace {

constexpr std::size_t kBlockUnits = 1 << 19;  // 1 MiB

Status WriteUnits(OutputFile& out, std::u16string_view units) {
  return out.Write(std::string_view(reinterpret_cast<const char*>(units.data()), units.size() * 2));
}

// Reads UTF-16 text in large blocks and hands out runs of whole lines of whole units; a line
// longer than the buffer makes it grow, so memory follows the longest line, not the file. Every
// unit read is checked for being in step before any line is handed out.
class Utf16BlockReader {
 public:
  Utf16BlockReader(InputFile& in, bool swapped)
      : in_(in),
        buffer_(new char16_t[kBlockUnits]),
        capacity_(kBlockUnits),
        line_feed_(StoredUnit(u'\n', swapped)),
        stray_line_feed_(StoredUnit(0x0A00, swapped)),
        stray_return_(StoredUnit(0x0D00, swapped)),
        reversed_mark_(StoredUnit(0xFFFE, swapped)) {}

  char16_t line_feed() const { return line_feed_; }

  // The next run of whole lines (the last line may lack its line feed); empty at the end. The
  // read's failure when one fails; a kEncoding failure when a unit is out of step.
  Status Next(std::u16string_view& lines) {
    // Keep the incomplete line left from the last run (and an odd byte) at the front.
    if (begin_ > 0) {
      std::memmove(bytes(), bytes() + 2 * begin_, end_bytes_ - 2 * begin_);
      end_bytes_ -= 2 * begin_;
      base_units_ += begin_;
      checked_ -= begin_;
      begin_ = 0;
      // What is left is the part after the last line feed: it holds none.
      scanned_ = end_bytes_ / 2;
    }
    for (;;) {
      const std::size_t units = end_bytes_ / 2;
      const std::u16string_view all(buffer_.get(), units);
      const std::size_t stray =
          FindAnyOfUnits(all, stray_line_feed_, stray_return_, reversed_mark_, checked_);
      if (stray != std::u16string_view::npos) return OutOfStep(stray, all[stray]);
      checked_ = units;
      const std::size_t last = FindLastUnit(all, line_feed_, scanned_, units);
      if (last != std::u16string_view::npos || at_end_) {
        const std::size_t stop = last != std::u16string_view::npos ? last + 1 : units;
        lines = all.substr(0, stop);
        begin_ = stop;
        return Status::Ok();
      }
      scanned_ = units;
      if (end_bytes_ == 2 * capacity_) Grow();
      const StatusOr<std::size_t> n = in_.Read(bytes() + end_bytes_, 2 * capacity_ - end_bytes_);
      if (!n) return n.status();
      if (*n == 0) at_end_ = true;
      end_bytes_ += *n;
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

  Status OutOfStep(std::size_t at, char16_t unit) const {
    const std::string where = std::to_string(2 * (base_units_ + at));
    return Status(FsAction::kConvert, FsCode::kEncoding, {},
                  unit != reversed_mark_
                      ? "UTF-16 text out of step at byte " + where +
                            " (a byte missing or extra, or the other byte order)"
                      : "UTF-16 byte-order mark of the other order at byte " + where);
  }

  void Grow() {
    std::unique_ptr<char16_t[]> bigger(new char16_t[capacity_ * 2]);
    std::memcpy(bigger.get(), buffer_.get(), end_bytes_);
    buffer_ = std::move(bigger);
    capacity_ *= 2;
  }

  InputFile& in_;
  std::unique_ptr<char16_t[]> buffer_;
  std::size_t capacity_;  // in units
  const char16_t line_feed_, stray_line_feed_, stray_return_, reversed_mark_;
  std::size_t begin_ = 0;       // units handed out, still at the front
  std::size_t end_bytes_ = 0;   // bytes held
  std::size_t checked_ = 0;     // units checked for being in step
  std::size_t scanned_ = 0;     // units known to hold no line feed
  std::size_t base_units_ = 0;  // units of the file before the buffer's front
  bool at_end_ = false;
};

}  // namespace

StreamOutcome ConvertUtf16Stream(InputFile& in, OutputFile& out, const Utf16Pattern& pattern,
                                 const PassContext& context, int& steps) {
  Utf16BlockReader reader(in, pattern.swapped());
  const char16_t lf = reader.line_feed();
  // Lines are counted only for dialogs that show where a question's variant was met.
  const bool count_lines = context.dialogs.WantsVariantSites();
  PassContext line_context = context;
  line_context.line_number = 1;  // of the line at `counted`
  VariantState state;
  std::u16string converted;  // one converted line
  std::u16string_view lines;
  bool at_mark = true;
  for (;;) {
    if (Status read = reader.Next(lines); !read.ok()) {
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
    while (pos < lines.size()) {
      const std::size_t hit = pattern.FindAnyCase(lines, pos);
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
      switch (SubstituteUtf16(pattern, lines.substr(line_begin, line_end - line_begin), state,
                              steps, count_lines ? line_context : context, converted)) {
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

}  // namespace zandrel
