#include "platform/win32/win32_settings_store.h"

#include "platform/ini_integer.h"

namespace zandrel {

Win32SettingsStore::Win32SettingsStore(std::wstring read_path, std::wstring write_path)
    : read_path_(std::move(read_path)), write_path_(std::move(write_path)) {
  WholeFileBytes file = read_path_.empty() ? WholeFileBytes{} : ReadWholeFileW(read_path_);
  read_status_ = file.status;
  read_error_ = file.error;
  document_ = IniDocument(file.bytes);
}

std::string Win32SettingsStore::GetString(std::string_view section, std::string_view key,
                                          std::string_view fallback) const {
  std::optional<std::string> value = document_.Value(section, key);
  return value ? std::move(*value) : std::string(fallback);
}

int Win32SettingsStore::GetInt(std::string_view section, std::string_view key, int fallback) const {
  const std::optional<std::string> value = document_.Value(section, key);
  if (!value) return fallback;
  return ParseIniInteger(*value).value_or(fallback);
}

bool Win32SettingsStore::WriteString(std::string_view section, std::string_view key,
                                     std::string_view value) {
  if (!document_.SetValue(section, key, value)) return false;
  pending_.push_back({std::string(section), std::string(key), std::string(value)});
  return true;
}

bool Win32SettingsStore::WriteInt(std::string_view section, std::string_view key, int value) {
  return WriteString(section, key, std::to_string(value));
}

std::string Win32SettingsStore::ListKeys(std::string_view section) const {
  std::string list;
  for (const std::string& name : document_.KeyNames(section)) {
    if (name.find('\0') != std::string::npos) continue;
    if (list.size() + name.size() + 2 > kKeyListSize) break;  // the name, its NUL, the last NUL
    list += name;
    list += '\0';
  }
  list += '\0';
  return list;
}

bool Win32SettingsStore::Flush() {
  if (pending_.empty()) return true;
  if (write_path_.empty()) return false;
  // The file as it is now: the one to be written when it exists, else the one read at start.
  WholeFileBytes file = ReadWholeFileW(write_path_);
  if (file.status == WholeRead::kMissing && read_path_ != write_path_) {
    file = ReadWholeFileW(read_path_);
    file.status = file.status == WholeRead::kRead ? WholeRead::kMissing : file.status;
  }
  if (file.status == WholeRead::kFailed) {
    flush_error_ = file.error;
    return false;
  }
  IniDocument current(file.bytes);
  for (const Write& write : pending_) current.SetValue(write.section, write.key, write.value);
  std::string text = current.Text();
  if (file.status != WholeRead::kRead || text != file.bytes) {
    if (const unsigned long error = ReplaceWholeFileW(write_path_, text); error != 0) {
      flush_error_ = error;
      return false;
    }
  }
  document_ = std::move(current);
  pending_.clear();
  read_path_ = write_path_;
  read_status_ = WholeRead::kRead;
  read_error_ = 0;
  flush_error_ = 0;
  return true;
}

}  // namespace zandrel
