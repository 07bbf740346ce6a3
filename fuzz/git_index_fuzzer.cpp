// Fuzz target for the git index reader: the input is the index, copied into a heap block of its
// exact size.
//
// Properties, each checked below:
//   - no sanitizer report, whatever the bytes: every length is checked before it is used;
//   - bytes that parse begin with "DIRC" and a version from 2 to 4, and give as many paths as the
//     header counts, none empty and none holding a NUL;
//   - the paths depend on the entries alone: the input without its last byte, when it parses,
//     gives the same paths (that byte was an extension's or the checksum's).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "drop/git_index.h"
#include "fuzz/fuzz_input.h"

namespace zandrel::fuzz {
namespace {

std::uint32_t BigEndian(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

void Run(const std::uint8_t* data, std::size_t size) {
  const auto block = std::make_unique<char[]>(size);
  std::memcpy(block.get(), data, size);
  const std::string_view bytes(block.get(), size);
  const auto paths = ParseGitIndex(bytes, "index");
  if (!paths.ok()) return;
  ZANDREL_FUZZ_CHECK(size >= 12 && bytes.substr(0, 4) == "DIRC",
                     "a parsed index has its signature");
  const std::uint32_t version = BigEndian(bytes, 4);
  ZANDREL_FUZZ_CHECK(version >= 2 && version <= 4, "a parsed index has a known version");
  ZANDREL_FUZZ_CHECK(paths->size() == BigEndian(bytes, 8), "one path an entry");
  for (const std::string& path : *paths) {
    ZANDREL_FUZZ_CHECK(!path.empty(), "no empty path");
    ZANDREL_FUZZ_CHECK(path.find('\0') == std::string::npos, "no NUL in a path");
  }
  // The tail after the entries: extensions and the checksum, which the paths never depend on.
  if (size > 12) {
    const auto shorter = ParseGitIndex(bytes.substr(0, size - 1), "index");
    if (shorter.ok()) {
      ZANDREL_FUZZ_CHECK(*shorter == *paths, "what follows the entries changes no path");
    }
  }
}

}  // namespace
}  // namespace zandrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zandrel::fuzz::Run(data, size);
  return 0;
}
