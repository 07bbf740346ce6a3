/*
 * Moves the rename texts and the file-type table between Settings and a SettingsStore. Loading
 * first collects the key names of section Files and then looks up the flags of each name that
 * fitted; saving writes everything and ends with a flush.
 */
#include "settings/settings_file.h"

#include <cstring>

namespace zandrel {
namespace {

std::string_view NameOf(const FileTypeEntry& entry) {
  // The length is bounded by the field, so a name without a terminator is not read past its end.
  return std::string_view(entry.name, strnlen(entry.name, sizeof entry.name));
}

}  // namespace

Settings LoadSettings(const SettingsStore& store) {
  Settings settings;
  settings.from = store.GetString(kRenameSection, kFromKey, "");
  settings.to = store.GetString(kRenameSection, kToKey, "");
  const std::string list = store.ListKeys(kFilesSection);
  if (list.empty() || list.front() == '\0') {
    SetDefaultFileTypes(settings.file_types);
    return settings;
  }
  FileTypeTable& table = settings.file_types;
  ClearFileTypes(table);
  std::size_t start = 0;
  // Names are separated by NUL and an empty one ends the list: "c\0cpp\0\0" adds "c" and "cpp".
  while (start < list.size() && list[start] != '\0') {
    std::size_t end = list.find('\0', start);
    if (end == std::string::npos) end = list.size();
    // A name that does not fit the entry's field is skipped; it stays in the file as it is.
    AddFileType(table, std::string_view(list).substr(start, end - start), 0);
    start = end + 1;
  }
  for (int i = 0; i < table.count; ++i) {
    FileTypeEntry& entry = table.entries[i];
    entry.flags = store.GetInt(kFilesSection, NameOf(entry), 0);
  }
  return settings;
}

SaveResult SaveSettings(SettingsStore& store, const Settings& settings) {
  bool ok = store.WriteString(kRenameSection, kFromKey, settings.from);
  ok = store.WriteString(kRenameSection, kToKey, settings.to) && ok;
  const FileTypeTable& table = settings.file_types;
  for (int i = 0; i < table.count && i < kMaxFileTypes; ++i) {
    ok = store.WriteInt(kFilesSection, NameOf(table.entries[i]), table.entries[i].flags) && ok;
  }
  // The flush runs even if a write failed, so the values that were stored still reach the file.
  ok = store.Flush() && ok;
  return ok ? SaveResult::kSaved : SaveResult::kFailed;
}

}  // namespace zandrel
