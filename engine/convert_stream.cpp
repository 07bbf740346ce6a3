#include "engine/convert_stream.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

#include "engine/memory_search.h"
#include "engine/stream_lines.h"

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
  using Unit = char;

  // The buffer is left uninitialised: clearing a megabyte per file would cost more than reading
  // a small file.
  BlockReader(InputFile& in, std::size_t capacity, BlockLender* lender)
      : in_(in),
        buffer_(lender != nullptr ? lender->Lend(capacity) : new char[capacity],
                BlockGiver{lender}),
        capacity_(capacity),
        source_(in.KernelSource()) {}

  char line_feed() const { return '\n'; }
  // Bytes text has no mark before it, and nothing after its last unit.
  std::size_t MarkUnits() const { return 0; }
  Status Finish(OutputFile&) const { return Status::Ok(); }
  StreamResult ReadResult(const Status&) const { return StreamResult::kReadFailed; }
  // Writes `run`, unchanged bytes of the buffer, copied file to file where the system can.
  Status PassOn(OutputFile& out, std::string_view run) const {
    if (!source_) return out.Write(run);
    return out.WriteFromFile(run, *source_, offset_ + (run.data() - buffer_.get()));
  }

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
      offset_ += begin_;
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
    offset_ += from;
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
  std::optional<CopySource> source_;  // where the system copies the file from, if it can
  std::uint64_t offset_ = 0;          // where the buffer's first byte lies in the file
};

// Hands out runs of whole lines and windows onto long lines as BlockReader does, cut the same
// way, but where they lie in a mapped file. With a lender, each is lent to it as a view, and the
// one before is returned, so unchanged bytes are written from the file's own pages.
class MappedReader {
 public:
  using Unit = char;

  MappedReader(MappedFile& source, std::size_t capacity, BlockLender* lender)
      : source_(source),
        bytes_(source.Bytes()),
        capacity_(capacity),
        lender_(lender),
        kernel_source_(source.KernelSource()) {}
  ~MappedReader() { Hold({}); }
  MappedReader(const MappedReader&) = delete;
  MappedReader& operator=(const MappedReader&) = delete;

  char line_feed() const { return '\n'; }
  std::size_t MarkUnits() const { return 0; }
  Status Finish(OutputFile&) const { return Status::Ok(); }
  StreamResult ReadResult(const Status&) const { return StreamResult::kReadFailed; }
  // Writes `run`, unchanged bytes of the file, copied file to file where the system can.
  Status PassOn(OutputFile& out, std::string_view run) const {
    if (!kernel_source_) return out.Write(run);
    return out.WriteFromFile(run, *kernel_source_,
                             static_cast<std::uint64_t>(run.data() - bytes_.data()));
  }

  // As BlockReader::Next: a run of lines (up to the last line feed within a buffer's worth), the
  // first window onto a line longer than that, or the rest of the file; empty at the end.
  Status Next(std::string_view& lines, bool& windowed) {
    const std::string_view ahead = bytes_.substr(begin_, capacity_);
    const void* last = FindLastByte(ahead.data(), ahead.size(), '\n');
    windowed = last == nullptr && ahead.size() == capacity_;
    const std::size_t size =
        last != nullptr ? static_cast<const char*>(last) - ahead.data() + 1 : ahead.size();
    lines = Hold(ahead.substr(0, size));
    window_end_ = begin_ + size;
    begin_ = windowed ? begin_ : window_end_;
    return Status::Ok();
  }

  // As BlockReader::NextWindow: the next window onto the line, beginning with the last `carried`
  // bytes of the one before; `last` when it ends the line.
  Status NextWindow(std::size_t carried, std::string_view& window, bool& last) {
    const std::size_t from = window_end_ - carried;
    const std::string_view ahead = bytes_.substr(from, capacity_);
    const void* nl = std::memchr(ahead.data(), '\n', ahead.size());
    // A buffer that could not be filled met the end of the file.
    last = nl != nullptr || ahead.size() < capacity_;
    const std::size_t size =
        nl != nullptr ? static_cast<const char*>(nl) - ahead.data() + 1 : ahead.size();
    window = Hold(ahead.substr(0, size));
    window_end_ = from + size;
    if (last) begin_ = window_end_;
    return Status::Ok();
  }

 private:
  // Lends `view` (when it holds anything) and returns the view lent before; `view` itself.
  std::string_view Hold(std::string_view view) {
    if (lender_ == nullptr) return view;
    if (!view.empty()) lender_->LendView(view, source_);
    if (!held_.empty()) lender_->Return(held_.data());
    held_ = view;
    return view;
  }

  MappedFile& source_;
  std::string_view bytes_;
  std::size_t capacity_;
  BlockLender* lender_;
  std::optional<CopySource> kernel_source_;  // where the system copies the file from, if it can
  std::string_view held_;                    // the view lent now
  std::size_t begin_ = 0;                    // where the next run of lines begins
  std::size_t window_end_ = 0;               // the end of what was handed out last
};

}  // namespace

StreamOutcome ConvertStream(InputFile& in, OutputFile& out, const Pattern& pattern,
                            const PassContext& context, int& steps, const StreamLimits& limits,
                            BlockLender* blocks) {
  return stream_detail::ConvertWithForms(
      pattern, out, context, steps, limits, [&](std::size_t from_units) {
        return BlockReader(in, BufferUnits(limits, 1, from_units), blocks);
      });
}

StreamOutcome ConvertMappedStream(MappedFile& source, OutputFile& out, const Pattern& pattern,
                                  const PassContext& context, int& steps,
                                  const StreamLimits& limits, BlockLender* blocks) {
  return stream_detail::ConvertWithForms(
      pattern, out, context, steps, limits, [&](std::size_t from_units) {
        return MappedReader(source, BufferUnits(limits, 1, from_units), blocks);
      });
}

}  // namespace zandrel
