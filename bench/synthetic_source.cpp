/*
 * Generates reproducible benchmark input: fixed-width text lines that resemble C++ source, with
 * occurrences of a given name at a steady rate, plus random bytes and the files that hold such
 * data. SourceLines draws words and separators from one seeded generator, and AppendBytes repeats
 * Append until enough bytes are there; WriteSourceFile passes such pieces on to WriteAll. Each
 * draw advances the generator, so adding, dropping or reordering one changes the text that follows
 * for the same seed.
 */
#include "bench/synthetic_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace zandrel {
namespace {

// Words of Visual C++-style sources, separated by blanks; none holds a name the benchmarks convert.
constexpr std::string_view kVocabulary =
    "int const return auto std::string value count if for while nullptr static_cast<int> size_t "
    "buffer CWnd HANDLE DWORD LPCTSTR m_nIndex CString TRUE FALSE void class public: namespace "
    "GetWindowText SendMessage WM_COMMAND IDC_EDIT1 0 1 42 256 \"%s\" // { } i j it result path "
    "name text m_hWnd lParam wParam HWND BOOL UINT sizeof new delete this && || == != += << "
    "OnInitDialog UpdateData AfxMessageBox";
constexpr std::array<std::string_view, 8> kSeparators = {" ", " ",  " ",  ", ",
                                                         "(", ") ", "; ", "->"};
// What an occurrence is glued to, as in CMyAppDoc or MYAPP_API.
constexpr std::array<std::string_view, 4> kHitPrefixes = {"", "", "C", "I"};
constexpr std::array<std::string_view, 5> kHitSuffixes = {"", "Doc", "View", "_API", "Dlg"};

// The words of kVocabulary.
std::vector<std::string_view> Words() {
  std::vector<std::string_view> words;
  for (std::size_t pos = 0; pos < kVocabulary.size();) {
    // The last word has no blank after it: find gives npos, which is capped to the size, and pos
    // then passes the end and stops the loop.
    const std::size_t blank = std::min(kVocabulary.find(' ', pos), kVocabulary.size());
    words.push_back(kVocabulary.substr(pos, blank - pos));
    pos = blank + 1;
  }
  return words;
}

// A write may take fewer bytes than asked, so the rest is offered again. Zero counts as failure
// too, which keeps the loop from spinning.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

}  // namespace

// The lower form stands first, and MixedCaseForms relies on that. MyApp gives myapp, MYAPP and
// MyApp; MYAPP gives two forms; 42 gives one.
std::vector<std::string> QuietCaseForms(std::string_view from) {
  std::string lower(from), upper(from);
  std::transform(lower.begin(), lower.end(), lower.begin(), Lower);
  std::transform(upper.begin(), upper.end(), upper.begin(), Upper);
  std::vector<std::string> forms = {lower};
  if (upper != lower) forms.push_back(upper);
  if (from != lower && from != upper) forms.emplace_back(from);
  return forms;
}

std::vector<std::string> MixedCaseForms(std::string_view from) {
  const std::vector<std::string> quiet = QuietCaseForms(from);
  std::string flipped(from), title(quiet.front());
  const auto letter =
      std::find_if(flipped.begin(), flipped.end(), [](char c) { return Lower(c) != Upper(c); });
  if (letter != flipped.end())
    *letter = *letter == Lower(*letter) ? Upper(*letter) : Lower(*letter);
  const auto first =
      std::find_if(title.begin(), title.end(), [](char c) { return Lower(c) != Upper(c); });
  if (first != title.end()) *first = Upper(*first);
  std::vector<std::string> forms;
  // For MyApp this keeps myApp and Myapp. For myapp both candidates are Myapp, kept once; for a
  // single letter both are quiet forms already and nothing is left.
  for (const std::string& form : {flipped, title}) {
    if (std::find(quiet.begin(), quiet.end(), form) == quiet.end() &&
        std::find(forms.begin(), forms.end(), form) == forms.end()) {
      forms.push_back(form);
    }
  }
  return forms;
}

SourceLines::SourceLines(std::string_view from, int lines_per_hit, std::uint64_t seed)
    : SourceLines(QuietCaseForms(from), lines_per_hit, seed) {}

SourceLines::SourceLines(std::vector<std::string> forms, int lines_per_hit, std::uint64_t seed)
    : words_(Words()), forms_(std::move(forms)), lines_per_hit_(lines_per_hit), random_(seed) {
  std::size_t separator = 0;
  for (std::string_view s : kSeparators) separator = std::max(separator, s.size());
  // With the present lists this comes to 18: the 16 bytes of static_cast<int> and a two-byte
  // separator.
  for (std::string_view w : words_) longest_token_ = std::max(longest_token_, w.size() + separator);
}

void SourceLines::Append(std::string& out) {
  constexpr std::size_t kText = kLineBytes - 1;
  const std::size_t start = out.size();
  std::string hit;
  if (lines_per_hit_ > 0 && line_ % static_cast<std::uint64_t>(lines_per_hit_) ==
                                static_cast<std::uint64_t>(lines_per_hit_) / 2) {
    hit.append(kHitPrefixes[random_.Below(kHitPrefixes.size())]);
    hit.append(forms_[next_form_++ % forms_.size()]);
    hit.append(kHitSuffixes[random_.Below(kHitSuffixes.size())]);
  }
  ++line_;
  out.append(2 * random_.Below(5), ' ');
  const std::uint64_t hit_token = random_.Below(6);
  for (std::uint64_t t = 0; out.size() - start < kText; ++t) {
    // The occurrence goes in while it still fits whole before the line's end.
    if (!hit.empty() &&
        (t == hit_token || out.size() - start + longest_token_ + hit.size() >= kText)) {
      out.append(hit);
      hit.clear();
    } else {
      out.append(words_[random_.Below(words_.size())]);
    }
    out.append(kSeparators[random_.Below(kSeparators.size())]);
  }
  // The loop ends at or past kText, so this only ever cuts, possibly within the last token.
  out.resize(start + kText);
  out.push_back('\n');
}

void SourceLines::AppendBytes(std::string& out, std::size_t bytes) {
  const std::size_t target = out.size() + bytes;
  while (out.size() < target) Append(out);
}

void AppendRandomBytes(BenchRandom& random, std::size_t bytes, std::string& out) {
  const std::size_t start = out.size();
  out.resize(start + bytes);
  for (std::size_t i = 0; i < bytes; i += 8) {
    const std::uint64_t word = random.Next();
    std::memcpy(out.data() + start + i, &word, std::min<std::size_t>(8, bytes - i));
  }
}

bool WriteNewFile(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, bytes);
  // The close comes first in the condition so that the descriptor is released even after a failed
  // write.
  return ::close(fd) == 0 && written;
}

bool WriteSourceFile(const std::string& path, std::size_t bytes, std::string_view from,
                     int lines_per_hit, std::uint64_t seed, LineEnds ends) {
  constexpr std::size_t kPiece = 1 << 20;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  SourceLines lines(from, lines_per_hit, seed);
  std::string piece;
  bool written = true;
  // Pieces hold whole lines and so may overshoot: 1048576 bytes asked for give 13108 lines, or
  // 1048640 bytes. Adding the real size keeps the count right.
  for (std::size_t done = 0; written && done < bytes; done += piece.size()) {
    piece.clear();
    lines.AppendBytes(piece, std::min(kPiece, bytes - done));
    if (ends == LineEnds::kOneLine) {
      std::replace(piece.begin(), piece.end(), '\n', ' ');
      // This is the condition that ends the loop, so just the last piece gets its line feed back.
      if (done + piece.size() >= bytes) piece.back() = '\n';
    }
    written = WriteAll(fd, piece);
  }
  written = written && ::fsync(fd) == 0;
  return ::close(fd) == 0 && written;
}

}  // namespace zandrel
