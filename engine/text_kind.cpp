/*
 * Tells from a file's first bytes how its text is encoded, and lets those bytes be read again as
 * part of the file. A byte-order mark settles the kind; without one, an XML declaration can still
 * name UTF-8. Bytes taken early gather in one buffer, which Read hands out before it turns to the
 * input itself. Peeking and holding ahead therefore belong before reading, since bytes read
 * straight from the input are not kept.
 */
#include "engine/text_kind.h"

#include <algorithm>
#include <cstring>

#include "engine/case_forms.h"
#include "platform/byte_order_mark.h"

namespace zandrel {

namespace {

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view SkipSpace(std::string_view text) {
  while (!text.empty() && IsXmlSpace(text.front())) text.remove_prefix(1);
  return text;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return LowerByte(x) == LowerByte(y);
         });
}

}  // namespace

bool DeclaresXmlInUtf8(std::string_view line) {
  if (!line.starts_with("<?xml") || line.size() < 6 || !IsXmlSpace(line[5])) return false;
  // Without "?>" the length is still huge after the subtraction, and substr cuts it to the line's
  // end.
  std::string_view rest = line.substr(5, line.find("?>") - 5);
  for (std::size_t at = rest.find("encoding"); at != std::string_view::npos;
       at = rest.find("encoding", at + 1)) {
    // A blank must come before the word, so the tail of a name such as "myencoding" is passed
    // over.
    if (at == 0 || !IsXmlSpace(rest[at - 1])) continue;
    std::string_view value = SkipSpace(rest.substr(at + 8));
    if (value.empty() || value.front() != '=') continue;
    value = SkipSpace(value.substr(1));
    if (value.empty() || (value.front() != '"' && value.front() != '\'')) continue;
    const std::size_t end = value.find(value.front(), 1);
    if (end == std::string_view::npos) return false;
    return EqualsIgnoringCase(value.substr(1, end - 1), "utf-8");
  }
  return false;
}

TextKind TextKindOf(std::string_view first) {
  switch (ByteOrderMarkOf(first)) {
    case ByteOrderMark::kUtf32Little:
      return TextKind::kUtf32Little;
    case ByteOrderMark::kUtf16Little:
      return TextKind::kUtf16Little;
    case ByteOrderMark::kUtf16Big:
      return TextKind::kUtf16Big;
    case ByteOrderMark::kUtf8:
      return TextKind::kUtf8;
    case ByteOrderMark::kNone:
      break;
  }
  if (DeclaresXmlInUtf8(first.substr(0, first.find('\n')))) return TextKind::kUtf8;
  return TextKind::kBytes;
}

Status PeekedInputFile::Peek() {
  char bytes[kTextKindBytes];
  std::size_t held = 0;
  // Past the four bytes of a byte-order mark, only as far as the first line end.
  while (held < kTextKindBytes && (held < 4 || std::memchr(bytes, '\n', held) == nullptr)) {
    const StatusOr<std::size_t> n = in_.Read(bytes + held, kTextKindBytes - held);
    if (!n) return n.status();
    if (*n == 0) break;
    held += *n;
  }
  first_.assign(bytes, held);
  return Status::Ok();
}

StatusOr<bool> PeekedInputFile::HoldAhead(std::size_t limit) {
  // Room for the whole file at once when its size is known and within the limit.
  const std::uint64_t size = in_.Size();
  // The extra byte is room for the read that meets the end: with 1000 bytes held of 1001, that
  // read asks for 1, gets 0 and returns true.
  std::size_t want = size > 0 && size < limit ? static_cast<std::size_t>(size) + 1 : limit;
  while (first_.size() < limit) {
    const std::size_t held = first_.size();
    // The result exceeds held, which is below limit here; a read of zero bytes would pass for the
    // end of the file.
    if (want <= held) want = std::min(limit, held * 2 + 4096);
    first_.resize(want);
    const StatusOr<std::size_t> n = in_.Read(first_.data() + held, want - held);
    if (!n) {
      first_.resize(held);
      return n.status();
    }
    first_.resize(held + *n);
    if (*n == 0) return true;
  }
  return false;
}

Status PeekedInputFile::Restart() {
  first_.clear();
  first_.shrink_to_fit();
  replayed_ = 0;
  return in_.Rewind();
}

StatusOr<std::size_t> PeekedInputFile::Read(char* buffer, std::size_t size) {
  if (replayed_ < first_.size()) {
    // A call that reaches the end of the held bytes returns short; the next one reads the input.
    const std::size_t given = std::min(size, first_.size() - replayed_);
    std::memcpy(buffer, first_.data() + replayed_, given);
    replayed_ += given;
    return given;
  }
  return in_.Read(buffer, size);
}

}  // namespace zandrel
