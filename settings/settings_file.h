#pragma once

#include <string>
#include <string_view>

#include "platform/settings_store.h"
#include "settings/file_types.h"

namespace zandrel {

inline constexpr std::string_view kRenameSection = "Rename";
inline constexpr std::string_view kFromKey = "from";
inline constexpr std::string_view kToKey = "to";
inline constexpr std::string_view kFilesSection = "Files";

// What the settings file keeps from one run to the next.
struct Settings {
  std::string from;
  std::string to;
  FileTypeTable file_types;
};

// Reads `from` and `to` of section Rename (default "") and the table from the keys of section
// Files, in file order, each flags its integer value (default 0); a key name longer than 15 bytes
// is left out. When Files lists no key at all, the table is the built-in defaults instead.
Settings LoadSettings(const SettingsStore& store);

enum class SaveResult {
  kSaved,
  kFailed,  // a value could not be stored, or the file could not be replaced
};

// Writes `from` and `to` to section Rename, then every table entry in table order (a repeated name
// twice) to section Files, and flushes the store. Every write is attempted even after one failed.
SaveResult SaveSettings(SettingsStore& store, const Settings& settings);

}  // namespace zandrel
