#include "engine/convert_utf16_stream.h"

#include <cstring>
#include <memory>
#include <string>

#include "engine/find_units.h"
#include "engine/stream_lines.h"

namespace zandrel {
namespace {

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

  using Unit = char16_t;

  char16_t line_feed() const { return line_feed_; }
  // The byte-order mark, the text's first unit.
  std::size_t MarkUnits() const { return 1; }
  // At the end: writes the last byte of a file of an odd size, which belongs to no unit.
  Status Finish(OutputFile& out) const {
    if (end_bytes_ % 2 == 0) return Status::Ok();
    return out.Write(std::string_view(bytes() + end_bytes_ - 1, 1));
  }
  // A unit out of step makes the text unsound; any other failure is the read's.
  StreamResult ReadResult(const Status& failure) const {
    return failure.code() == FsCode::kEncoding ? StreamResult::kUnsound : StreamResult::kReadFailed;
  }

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

}  // namespace

StreamOutcome ConvertUtf16Stream(InputFile& in, OutputFile& out, const Utf16Pattern& pattern,
                                 const PassContext& context, int& steps,
                                 const StreamLimits& limits) {
  return stream_detail::ConvertWithForms(
      pattern, out, context, steps, limits, [&](std::size_t from_units) {
        return Utf16BlockReader(in, pattern.swapped(), BufferUnits(limits, 2, from_units));
      });
}

}  // namespace zandrel
