#include "platform/temporary_name.h"

#include <cstdio>

namespace zandrel {
namespace {

constexpr std::string_view kPrefix = ".zandrel-";

// The number of the digits in `base` of `text` from `at` up to the next '-' or the end, `at` moved
// past them; nullopt when there are none, too many, or another character.
std::optional<std::uint64_t> ReadNumber(std::string_view text, std::size_t& at, int base) {
  const std::size_t begin = at;
  std::uint64_t value = 0;
  while (at < text.size() && text[at] != '-') {
    const char c = text[at];
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else {
      return std::nullopt;
    }
    if (at - begin >= (base == 16 ? 16u : 19u)) return std::nullopt;
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    ++at;
  }
  if (at == begin) return std::nullopt;
  return value;
}

}  // namespace

std::string TemporaryNameOf(const TemporaryWriter& writer, std::uint64_t counter) {
  char name[80];
  std::snprintf(name, sizeof name, ".zandrel-%ld-%llu-%llx", writer.pid,
                static_cast<unsigned long long>(writer.start),
                static_cast<unsigned long long>(counter));
  return name;
}

std::optional<TemporaryWriter> WriterOfTemporary(std::string_view name) {
  if (!name.starts_with(kPrefix)) return std::nullopt;
  std::size_t at = kPrefix.size();
  const std::optional<std::uint64_t> pid = ReadNumber(name, at, 10);
  if (!pid || at == name.size() || *pid == 0 || *pid > 0x7FFFFFFF) return std::nullopt;
  ++at;
  const std::optional<std::uint64_t> start = ReadNumber(name, at, 10);
  if (!start || at == name.size()) return std::nullopt;
  ++at;
  if (!ReadNumber(name, at, 16) || at != name.size()) return std::nullopt;
  return TemporaryWriter{static_cast<long>(*pid), *start};
}

}  // namespace zandrel
