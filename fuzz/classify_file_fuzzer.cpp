// Fuzz target for the file-type table and ClassifyFile.
//
// Input: an options byte, an entry count, then per entry a byte (bits 0-4: the name's length,
// bits 5-7: which flags value) and the name's bytes; the rest is the text to classify.
//   bit 0: the code page is Shift-JIS (else UTF-8)
//   bit 1: names and text use a small alphabet of letters, dots, separators and lead bytes
//   bit 2: the entries are repeated until the table is full
//
// Properties, each checked below:
//   - no sanitizer report: the lookup never reads or writes out of bounds, whatever the bytes (the
//     text lies in a heap block of its exact size, the table in one of its own);
//   - AddFileType adds a name of at most 15 bytes to a table that is not full, and refuses a
//     longer name or a full table without changing it;
//   - the snapshot holds the table's count, refers to its names and copies its flags;
//   - the result is -1, 0 or 1 and equals a simple reference lookup: the extension from the last
//     dot (found character by character in the code page), lower-cased except double-byte
//     characters, compared with "." plus each name from the last entry to the first.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/reference_replace.h"
#include "settings/file_types.h"

namespace zandrel::fuzz {
namespace {

struct Entry {
  std::string name;
  std::int32_t flags;
};

bool IsShiftJisLead(char c) {
  const unsigned char b = static_cast<unsigned char>(c);
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// The lookup done simply: 1 convert, 0 copy, -1 unknown.
int ReferenceClassify(const std::vector<Entry>& entries, std::string_view text, bool shift_jis) {
  std::size_t dot = std::string_view::npos;
  for (std::size_t i = 0; i < text.size();) {
    if (shift_jis && IsShiftJisLead(text[i])) {
      i += 2;
      continue;
    }
    if (text[i] == '.') dot = i;
    ++i;
  }
  const std::string_view extension = dot == std::string_view::npos ? text : text.substr(dot);
  std::string lowered;
  for (std::size_t i = 0; i < extension.size();) {
    if (shift_jis && IsShiftJisLead(extension[i])) {
      lowered += extension.substr(i, 2);
      i += 2;
    } else {
      lowered += ToLower(extension[i]);
      ++i;
    }
  }
  for (std::size_t i = entries.size(); i-- > 0;) {
    if ("." + entries[i].name == lowered) return entries[i].flags == 3 ? 1 : 0;
  }
  return -1;
}

// Letters of both cases, dots, both separators, Shift-JIS lead bytes and bytes just outside them.
std::string NarrowPath(std::string_view bytes) {
  static constexpr char kAlphabet[] = {'t', 'x',    'T',    'X',    '.',    '.',    '\\',
                                       '/', '\x81', '\xE0', '\x9F', '\xFC', '\x80', '\xA0'};
  std::string out(bytes);
  for (char& c : out) c = kAlphabet[static_cast<unsigned char>(c) % sizeof kAlphabet];
  return out;
}

void Run(const std::uint8_t* data, std::size_t size) {
  static constexpr std::int32_t kFlags[] = {3, 1, 0, 2, -1, 4, INT32_MIN, INT32_MAX};
  FuzzInput input(data, size);
  const std::uint8_t options = input.Byte();
  const bool shift_jis = options & 1;
  const bool narrow = options & 2;
  const bool fill = options & 4;

  std::vector<Entry> wanted;
  const int count = input.Byte();
  for (int i = 0; i < count; ++i) {
    const std::uint8_t head = input.Byte();
    std::string name;
    // A name ends at its terminator, so the bytes of a name are never NUL.
    for (char c : input.Take(head & 31)) {
      if (c != '\0') name += c;
    }
    if (narrow) name = NarrowPath(name);
    wanted.push_back({name, kFlags[head >> 5]});
  }
  std::string text_bytes(input.Rest());
  if (narrow) text_bytes = NarrowPath(text_bytes);

  auto table = std::make_unique<FileTypeTable>();
  ClearFileTypes(*table);
  std::vector<Entry> added;
  auto add = [&](const Entry& entry) {
    const int count_before = table->count;
    const AddResult result = AddFileType(*table, entry.name, entry.flags);
    if (entry.name.size() <= 15 && count_before < kMaxFileTypes) {
      ZANDREL_FUZZ_CHECK(result == AddResult::kAdded && table->count == count_before + 1,
                         "a short name is added to a table that is not full");
      added.push_back(entry);
    } else {
      ZANDREL_FUZZ_CHECK(result != AddResult::kAdded && table->count == count_before,
                         "a long name or a full table is refused without change");
    }
  };
  for (const Entry& entry : wanted) add(entry);
  // Repeats the entries (some of which may be refused) until the table is full, then one more.
  if (fill && !wanted.empty()) {
    for (std::size_t i = 0; i <= kMaxFileTypes * wanted.size() && table->count < kMaxFileTypes;
         ++i) {
      add(wanted[i % wanted.size()]);
    }
    add(wanted.front());
  }

  const FileTypeSnapshot snapshot = TakeSnapshot(*table);
  ZANDREL_FUZZ_CHECK(snapshot.count == static_cast<int>(added.size()),
                     "the snapshot holds the table's count");
  for (int i = 0; i < snapshot.count; ++i) {
    ZANDREL_FUZZ_CHECK(snapshot.names[i] == table->entries[i].name &&
                           snapshot.names[i] == added[i].name &&
                           snapshot.flags[i] == added[i].flags,
                       "the snapshot refers to each name and copies each flags value");
  }

  // The text in a block of its exact size, so that reading past it is reported.
  const std::unique_ptr<char[]> block(new char[text_bytes.size()]);
  std::memcpy(block.get(), text_bytes.data(), text_bytes.size());
  const std::string_view text(block.get(), text_bytes.size());

  const int result = static_cast<int>(
      ClassifyFile(snapshot, text, shift_jis ? CodePage::kShiftJis : CodePage::kUtf8));
  ZANDREL_FUZZ_CHECK(result >= -1 && result <= 1, "the result is -1, 0 or 1");
  ZANDREL_FUZZ_CHECK(result == ReferenceClassify(added, text, shift_jis),
                     "the result equals the reference lookup");
}

}  // namespace
}  // namespace zandrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zandrel::fuzz::Run(data, size);
  return 0;
}
