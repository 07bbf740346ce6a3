#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/code_page.h"

namespace zandrel {

inline constexpr int kMaxFileTypes = 256;
inline constexpr int kFileTypeNameSize = 16;  // a name holds at most 15 bytes and its terminator
inline constexpr std::int32_t kConvertFlags = 3;

// One known extension, without its dot, and what to do with its files: flags 3 converts the text,
// any other value copies the file unchanged.
struct FileTypeEntry {
  char name[kFileTypeNameSize] = {};
  std::int32_t flags = 0;
};

// Up to 256 known extensions in the order of addition.
struct FileTypeTable {
  std::array<FileTypeEntry, kMaxFileTypes> entries{};
  std::int32_t count = 0;
};

enum class AddResult {
  kAdded,
  kTableFull,    // 256 entries are in use; nothing changed
  kNameTooLong,  // the name has more than 15 bytes; nothing changed
};

// Appends an entry at index `count`.
AddResult AddFileType(FileTypeTable& table, std::string_view name, std::int32_t flags);

// Empties the table and fills it with the 26 built-in entries.
void SetDefaultFileTypes(FileTypeTable& table);

// Empties the table: count 0, every entry zero bytes.
void ClearFileTypes(FileTypeTable& table);

// The working view that classifications read; the names refer into the table, which must
// outlive the snapshot.
struct FileTypeSnapshot {
  std::int32_t count = 0;
  std::array<const char*, kMaxFileTypes> names{};
  std::array<std::int32_t, kMaxFileTypes> flags{};
};

FileTypeSnapshot TakeSnapshot(const FileTypeTable& table);

// What to do with a file, by the extension of `text` (a path or a name).
enum class FileClass : int {
  kUnknown = -1,  // no entry matches: skip or leave out
  kCopy = 0,
  kConvert = 1,
};

// Looks up the extension of `text` (from its last dot, lower-cased in `code_page`) from the last
// snapshot entry to the first; kUnknown when none matches.
FileClass ClassifyFile(const FileTypeSnapshot& snapshot, std::string_view text, CodePage code_page);

// The extension of the name that ends `path` (after its last `separator`), from its last dot,
// with ASCII letters lower-cased; empty when the name holds no dot.
std::string ExtensionOf(std::string_view path, char separator, CodePage code_page);

}  // namespace zandrel
