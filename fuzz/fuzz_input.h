#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// Stops the run with a message when a property of a fuzz target does not hold; libFuzzer then
// keeps the input as a crash artifact, and the corpus replay exits abnormally.
#define ZANDREL_FUZZ_CHECK(condition, property)                                                    \
  do {                                                                                             \
    if (!(condition)) {                                                                            \
      std::fprintf(stderr, "property failed: %s\n  check: %s\n  at %s:%d\n", property, #condition, \
                   __FILE__, __LINE__);                                                            \
      __builtin_trap();                                                                            \
    }                                                                                              \
  } while (0)

namespace zandrel::fuzz {

// Takes the fields of a fuzz input from the front of its bytes; past the end every field is
// empty or zero, so each input decodes to something.
class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size)
      : data_(reinterpret_cast<const char*>(data)), size_(size) {}

  std::uint8_t Byte() { return pos_ < size_ ? static_cast<std::uint8_t>(data_[pos_++]) : 0; }

  // A field of as many bytes as the next byte says, fewer when the input ends first.
  std::string_view Field() { return Take(Byte()); }

  std::string_view Take(std::size_t count) {
    if (count > size_ - pos_) count = size_ - pos_;
    const std::string_view field(data_ + pos_, count);
    pos_ += count;
    return field;
  }

  std::string_view Rest() { return Take(size_ - pos_); }

 private:
  const char* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// Maps every byte onto a small alphabet of letters in both cases, a Shift-JIS lead byte, a NUL
// and a line feed, so that case variants and near misses of a short `from` are frequent.
inline std::string Narrow(std::string_view bytes) {
  static constexpr char kAlphabet[] = {'a', 'A', 'b', 'B', 'a', 'A', '1', '\x83', '\0', '\n'};
  std::string out(bytes);
  for (char& c : out) c = kAlphabet[static_cast<unsigned char>(c) % sizeof kAlphabet];
  return out;
}

}  // namespace zandrel::fuzz
