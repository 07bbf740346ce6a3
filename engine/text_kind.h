#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace zandrel {

// What the first bytes of a file say about its text.
enum class TextKind {
  kBytes,        // no byte-order mark: bytes of the system code page
  kUtf8,         // EF BB BF, or a first line that declares XML in encoding="utf-8"
  kUtf16Little,  // FF FE
  kUtf16Big,     // FE FF
  kUtf32Little,  // FF FE 00 00: UTF-32, which is not converted
};

// The kind of text that begins with `first`: the file's first bytes through its first line end,
// at most kTextKindBytes of them (fewer when the file is shorter).
inline constexpr std::size_t kTextKindBytes = 512;
TextKind TextKindOf(std::string_view first);

// True when `line`, a text's first line, is an XML declaration naming the encoding UTF-8 (in any
// case, in either quotes).
bool DeclaresXmlInUtf8(std::string_view line);

// A file read after its first bytes were taken to learn its kind: those bytes, then the rest.
class PeekedInputFile final : public InputFile {
 public:
  explicit PeekedInputFile(InputFile& in) : in_(in) {}

  // Reads the first bytes, through the first line end; the read's failure when one fails.
  Status Peek();
  std::string_view first() const { return first_; }
  // Reads on, holding what it reads, to the end of the file or until `limit` bytes are held: true
  // when the whole file is held (first()), false when more follows; the read's failure when one
  // fails.
  StatusOr<bool> HoldAhead(std::size_t limit);
  // Reads the file once more from its first byte, nothing held; the failure when it cannot.
  Status Restart();

  StatusOr<std::size_t> Read(char* buffer, std::size_t size) override;
  unsigned Permissions() const override { return in_.Permissions(); }
  std::uint64_t Size() const override { return in_.Size(); }
  // The file's own: its bytes lie at the same offsets as those read from here.
  std::optional<CopySource> KernelSource() const override { return in_.KernelSource(); }

 private:
  InputFile& in_;
  std::string first_;
  std::size_t replayed_ = 0;
};

}  // namespace zandrel
