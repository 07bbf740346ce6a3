#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zandrel {

// A small, fast, deterministic pseudo-random generator (splitmix64): the same seed gives the same
// benchmark input on every machine.
class BenchRandom {
 public:
  explicit BenchRandom(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, bound); `bound` must be positive.
  std::uint64_t Below(std::uint64_t bound) { return Next() % bound; }

 private:
  std::uint64_t state_;
};

// The spellings of `from` that convert without a question: lower, upper and as given. A `from`
// without letters has one spelling.
std::vector<std::string> QuietCaseForms(std::string_view from);

// Mixed-case spellings of `from` that none of its quiet forms is (its first letter's case
// changed, and its title form: Myapp, myApp for MyApp), which convert only after a question or a
// fixed answer; none for a `from` of fewer than two letters.
std::vector<std::string> MixedCaseForms(std::string_view from);

// Makes lines that look like C++ source, each exactly `kLineBytes` bytes with its line feed. One
// line in `lines_per_hit` (none when 0) holds one occurrence of `from` in one of its quiet case
// forms, in turn; no other line holds `from` in any case (the vocabulary and separators cannot form
// it, as long as `from` is no word of the vocabulary).
class SourceLines {
 public:
  static constexpr std::size_t kLineBytes = 80;

  SourceLines(std::string_view from, int lines_per_hit, std::uint64_t seed);
  // The same with the occurrences spelled as `forms`, in turn (not empty).
  SourceLines(std::vector<std::string> forms, int lines_per_hit, std::uint64_t seed);

  // Appends one line to `out`.
  void Append(std::string& out);
  // Appends whole lines to `out` until it has grown by at least `bytes` (by less than a line more).
  void AppendBytes(std::string& out, std::size_t bytes);

 private:
  std::vector<std::string_view> words_;
  std::size_t longest_token_ = 0;  // a word with its widest separator
  std::vector<std::string> forms_;
  int lines_per_hit_;
  BenchRandom random_;
  std::uint64_t line_ = 0;
  std::size_t next_form_ = 0;
};

// Appends `bytes` pseudo-random bytes to `out` (the contents of a binary file).
void AppendRandomBytes(BenchRandom& random, std::size_t bytes, std::string& out);

// Creates `path` (which must not exist) holding `bytes`; false on any failure.
bool WriteNewFile(const std::string& path, std::string_view bytes);

// How the lines of a source file end.
enum class LineEnds {
  kEach,     // each line with its line feed
  kOneLine,  // every line feed but the last one a blank: the file is one line
};

// Creates `path` (which must not exist) holding at least `bytes` bytes of SourceLines, written in
// pieces so that memory stays small, and flushed to the disk so that later writes of other files
// do not wait for it; false on any failure.
bool WriteSourceFile(const std::string& path, std::size_t bytes, std::string_view from,
                     int lines_per_hit, std::uint64_t seed, LineEnds ends = LineEnds::kEach);

}  // namespace zandrel
