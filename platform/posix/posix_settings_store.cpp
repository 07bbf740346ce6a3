#include "platform/posix/posix_settings_store.h"

#include "platform/ini_integer.h"

namespace zandrel {

PosixSettingsStore::PosixSettingsStore(std::string path) : path_(std::move(path)) {
  WholeFile file = ReadWholeFile(path_);
  read_status_ = file.status;
  read_error_ = file.error;
  document_ = IniDocument(file.bytes);
}

std::string PosixSettingsStore::GetString(std::string_view section, std::string_view key,
                                          std::string_view fallback) const {
  std::optional<std::string> value = document_.Value(section, key);
  return value ? std::move(*value) : std::string(fallback);
}

int PosixSettingsStore::GetInt(std::string_view section, std::string_view key, int fallback) const {
  const std::optional<std::string> value = document_.Value(section, key);
  if (!value) return fallback;
  return ParseIniInteger(*value).value_or(fallback);
}

bool PosixSettingsStore::WriteString(std::string_view section, std::string_view key,
                                     std::string_view value) {
  if (!document_.SetValue(section, key, value)) return false;
  pending_.push_back({std::string(section), std::string(key), std::string(value)});
  return true;
}

bool PosixSettingsStore::WriteInt(std::string_view section, std::string_view key, int value) {
  return WriteString(section, key, std::to_string(value));
}

std::string PosixSettingsStore::ListKeys(std::string_view section) const {
  std::string list;
  for (const std::string& name : document_.KeyNames(section)) {
    // A NUL inside a name would end the list early; such a key cannot be named anyway.
    if (name.find('\0') != std::string::npos) continue;
    if (list.size() + name.size() + 2 > kKeyListSize) break;  // the name, its NUL, the last NUL
    list += name;
    list += '\0';
  }
  list += '\0';
  return list;
}

bool PosixSettingsStore::Flush() {
  if (pending_.empty()) return true;
  const WholeFile file = ReadWholeFile(path_);
  if (file.status == ReadStatus::kFailed) return false;
  IniDocument current(file.bytes);
  for (const Write& write : pending_) current.SetValue(write.section, write.key, write.value);
  std::string text = current.Text();
  if (file.status != ReadStatus::kRead || text != file.bytes) {
    if (!ReplaceWholeFile(path_, text)) return false;
  }
  document_ = std::move(current);
  pending_.clear();
  read_status_ = ReadStatus::kRead;
  read_error_ = 0;
  return true;
}

}  // namespace zandrel
