// Fuzz target for the settings-file reader: the input is the whole file, read through the settings
// store from an in-memory file system, then queried as the loader queries it.
//
// Properties, each checked below:
//   - no sanitizer report, whatever the bytes: the reader never reads or writes out of bounds;
//   - the parsed document gives the text back byte for byte;
//   - a key list is at most 260 bytes and NUL-structured: non-empty names without NUL, each ended
//     by a NUL, then one more NUL and nothing after it;
//   - section and key names match without regard to ASCII case;
//   - every listed key has a value (two different fallbacks give the same string);
//   - an integer read ignores its fallback when the value starts with a number, and a value of at
//     most nine decimal digits reads as that number;
//   - the loaded table holds at most 129 entries: the listed names of at most 15 bytes, in order,
//     each with the integer of its key, or the built-in defaults when the list is empty.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/reference_replace.h"
#include "platform/ini_document.h"
#include "platform/ini_settings_store.h"
#include "platform/settings_store.h"
#include "platform/testing/memory_file_system.h"
#include "settings/file_types.h"
#include "settings/settings_file.h"

namespace zandrel::fuzz {
namespace {

std::string SwapCase(std::string_view text) {
  std::string out;
  for (char c : text) out += IsLowerLetter(c) ? ToUpper(c) : ToLower(c);
  return out;
}

// The names of a key list, checking its structure on the way.
std::vector<std::string> NamesOfList(const std::string& list) {
  ZANDREL_FUZZ_CHECK(list.size() <= kKeyListSize, "a key list is at most 260 bytes");
  ZANDREL_FUZZ_CHECK(!list.empty() && list.back() == '\0', "a key list ends with a NUL");
  std::vector<std::string> names;
  std::size_t start = 0;
  while (list[start] != '\0') {
    const std::size_t end = list.find('\0', start);
    names.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  ZANDREL_FUZZ_CHECK(start == list.size() - 1, "nothing follows the NUL that ends a key list");
  return names;
}

// True when `value` is an optional minus and one to nine decimal digits.
bool IsSmallDecimal(std::string_view value) {
  if (!value.empty() && value.front() == '-') value.remove_prefix(1);
  if (value.empty() || value.size() > 9) return false;
  for (char c : value) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// True when `value`, after blanks and an optional sign, starts with a decimal digit.
bool StartsWithNumber(std::string_view value) {
  std::size_t i = 0;
  while (i < value.size() && (value[i] == ' ' || value[i] == '\t' || value[i] == '\v' ||
                              value[i] == '\f' || value[i] == '\r')) {
    ++i;
  }
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) ++i;
  return i < value.size() && value[i] >= '0' && value[i] <= '9';
}

void CheckSection(const SettingsStore& store, std::string_view section) {
  const std::string list = store.ListKeys(section);
  const std::vector<std::string> names = NamesOfList(list);
  ZANDREL_FUZZ_CHECK(store.ListKeys(SwapCase(section)) == list,
                     "section names match without regard to case");
  for (const std::string& name : names) {
    const std::string value = store.GetString(section, name, "\x01");
    ZANDREL_FUZZ_CHECK(store.GetString(section, name, "\x02") == value, "a listed key has a value");
    ZANDREL_FUZZ_CHECK(store.GetString(SwapCase(section), SwapCase(name), "\x02") == value,
                       "key names match without regard to case");
    const int first = store.GetInt(section, name, 7);
    const int second = store.GetInt(section, name, 8);
    ZANDREL_FUZZ_CHECK(first == second || (first == 7 && second == 8),
                       "an integer read gives its number or its fallback");
    if (StartsWithNumber(value)) {
      ZANDREL_FUZZ_CHECK(first == second, "a value that starts with a number reads as one");
    }
    if (IsSmallDecimal(value)) {
      ZANDREL_FUZZ_CHECK(first == std::atoi(value.c_str()), "a decimal value reads as its number");
    }
  }
}

void Run(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto files = std::make_shared<MemoryFileSystem>();
  files->Put("/Zandrel.ini", std::string(bytes));

  ZANDREL_FUZZ_CHECK(IniDocument(bytes).Text() == bytes, "the document gives its text back");

  const IniSettingsStore store(files, "/Zandrel.ini");
  ZANDREL_FUZZ_CHECK(store.read_status().ok(), "a small regular file is read");

  CheckSection(store, kRenameSection);
  CheckSection(store, kFilesSection);
  // A section the file itself names: the text between its first "[" and the next "]".
  const std::size_t open = bytes.find('[');
  const std::size_t close = open == std::string_view::npos ? open : bytes.find(']', open);
  if (close != std::string_view::npos)
    CheckSection(store, bytes.substr(open + 1, close - open - 1));

  const Settings settings = LoadSettings(store);
  const FileTypeTable& table = settings.file_types;
  ZANDREL_FUZZ_CHECK(settings.from == store.GetString(kRenameSection, kFromKey, ""),
                     "`from` is the value of its key");
  ZANDREL_FUZZ_CHECK(settings.to == store.GetString(kRenameSection, kToKey, ""),
                     "`to` is the value of its key");
  ZANDREL_FUZZ_CHECK(table.count >= 0 && table.count <= 129, "the table holds at most 129 entries");
  const std::vector<std::string> listed = NamesOfList(store.ListKeys(kFilesSection));
  if (listed.empty()) {
    FileTypeTable defaults;
    SetDefaultFileTypes(defaults);
    ZANDREL_FUZZ_CHECK(table.count == defaults.count, "an empty key list gives the defaults");
    for (int i = 0; i < defaults.count; ++i) {
      ZANDREL_FUZZ_CHECK(std::strcmp(table.entries[i].name, defaults.entries[i].name) == 0 &&
                             table.entries[i].flags == defaults.entries[i].flags,
                         "an empty key list gives the defaults");
    }
    return;
  }
  std::vector<std::string> fitting;
  for (const std::string& name : listed) {
    if (name.size() <= 15) fitting.push_back(name);
  }
  ZANDREL_FUZZ_CHECK(table.count == static_cast<int>(fitting.size()),
                     "the table holds each listed name of at most 15 bytes");
  for (int i = 0; i < table.count; ++i) {
    const FileTypeEntry& entry = table.entries[i];
    ZANDREL_FUZZ_CHECK(
        std::memchr(entry.name, '\0', sizeof entry.name) != nullptr && entry.name == fitting[i],
        "the entries hold the listed names in order");
    ZANDREL_FUZZ_CHECK(entry.flags == store.GetInt(kFilesSection, fitting[i], 0),
                       "each entry's flags are the integer of its key");
  }
}

}  // namespace
}  // namespace zandrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zandrel::fuzz::Run(data, size);
  return 0;
}
