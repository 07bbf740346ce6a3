/*
 * Keeps a fixed-size table of file extensions and decides from it whether a file is converted,
 * copied or unknown. Entries are appended to the table, a snapshot is taken of it, and
 * classification then reads only the snapshot. The snapshot copies count and flags but points at
 * the names inside the table, so take a new one after the table changes. Case folding touches
 * ASCII letters only and steps over double-byte characters.
 */
#include "settings/file_types.h"

#include <algorithm>
#include <cstring>

#include "platform/file_system.h"
#include "platform/lexical_path.h"

namespace zandrel {

AddResult AddFileType(FileTypeTable& table, std::string_view name, std::int32_t flags) {
  if (table.count >= kMaxFileTypes || table.count < 0) return AddResult::kTableFull;
  if (name.size() >= kFileTypeNameSize) return AddResult::kNameTooLong;
  FileTypeEntry& entry = table.entries[table.count];
  // Clearing all 16 bytes first leaves a terminator after even a 15-byte name, which later reads
  // as a C string rely on.
  std::memset(entry.name, 0, sizeof entry.name);
  std::memcpy(entry.name, name.data(), name.size());
  entry.flags = flags;
  ++table.count;
  return AddResult::kAdded;
}

void ClearFileTypes(FileTypeTable& table) {
  table.count = 0;
  table.entries.fill(FileTypeEntry{});
}

void SetDefaultFileTypes(FileTypeTable& table) {
  static constexpr struct {
    const char* name;
    std::int32_t flags;
  } kDefaults[] = {
      {"dsw", 3}, {"dsw", 3}, {"dsp", 3},    {"c", 3},    {"cpp", 3},      {"def", 3}, {"ref", 3},
      {"h", 3},   {"hpp", 3}, {"rc", 3},     {"rc2", 3},  {"bat", 3},      {"txt", 3}, {"rtf", 3},
      {"cnt", 3}, {"hm", 3},  {"hpj", 3},    {"ph", 3},   {"cnt", 3},      {"ico", 1}, {"bmp", 1},
      {"jpg", 1}, {"sln", 3}, {"vcproj", 3}, {"user", 3}, {"manifest", 3},
  };
  ClearFileTypes(table);
  for (const auto& row : kDefaults) AddFileType(table, row.name, row.flags);
}

FileTypeSnapshot TakeSnapshot(const FileTypeTable& table) {
  FileTypeSnapshot snapshot;
  snapshot.count = table.count;
  for (int i = 0; i < table.count; ++i) {
    snapshot.names[i] = table.entries[i].name;
    snapshot.flags[i] = table.entries[i].flags;
  }
  return snapshot;
}

FileClass ClassifyFile(const FileTypeSnapshot& snapshot, std::string_view text,
                       CodePage code_page) {
  const std::size_t dot = FindLastChar(text, '.', code_page);
  // Without a dot the whole text stands in, and the check below turns it away unless it starts
  // with a dot.
  const std::string_view extension = dot == std::string_view::npos ? text : text.substr(dot);
  // Every compared string is a dot and at most 15 bytes: a longer extension matches nothing.
  if (extension.empty() || extension[0] != '.' || extension.size() > kFileTypeNameSize) {
    return FileClass::kUnknown;
  }
  char lowered[kFileTypeNameSize];
  const std::size_t size = extension.size() - 1;
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned char c = static_cast<unsigned char>(extension[i + 1]);
    // A trail byte can have the value of an ASCII capital, as in Shift-JIS, so lowering it would
    // turn the character into another.
    if (IsLeadByte(code_page, c)) {
      lowered[i] = extension[i + 1];
      if (i + 1 < size) {
        ++i;
        lowered[i] = extension[i + 1];  // the trail byte stays as it is
      }
    } else {
      lowered[i] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
  }
  const std::string_view wanted(lowered, size);
  // Going backwards lets the latest of several equal names decide. Entry names are not lowered
  // here: "Main.CPP" gives "cpp", which finds an entry "cpp" but not one added as "CPP".
  for (int i = std::min(snapshot.count, kMaxFileTypes) - 1; i >= 0; --i) {
    const char* name = snapshot.names[i];
    if (name != nullptr && std::strlen(name) == size && wanted == name) {
      return snapshot.flags[i] == kConvertFlags ? FileClass::kConvert : FileClass::kCopy;
    }
  }
  return FileClass::kUnknown;
}

std::string ExtensionOf(std::string_view path, char separator, CodePage code_page) {
  const std::string_view name = NameOf(path, PathRules{separator, code_page});
  const std::size_t dot = FindLastChar(name, '.', code_page);
  if (dot == std::string_view::npos) return {};
  // The dot stays in the result, unlike in table names: "A.TXT" gives ".txt".
  std::string extension(name.substr(dot));
  for (std::size_t i = 0; i < extension.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(extension[i]);
    if (IsLeadByte(code_page, c)) {
      ++i;  // the trail byte stays as it is
    } else if (c >= 'A' && c <= 'Z') {
      extension[i] = static_cast<char>(c + 32);
    }
  }
  return extension;
}

}  // namespace zandrel
