#include "platform/ini_settings_store.h"

#include "platform/ini_integer.h"

namespace zandrel {

std::string IniSettingsStore::GetString(std::string_view section, std::string_view key,
                                        std::string_view fallback) const {
  std::optional<std::string> value = document_.Value(section, key);
  return value ? std::move(*value) : std::string(fallback);
}

int IniSettingsStore::GetInt(std::string_view section, std::string_view key, int fallback) const {
  const std::optional<std::string> value = document_.Value(section, key);
  if (!value) return fallback;
  return ParseIniInteger(*value).value_or(fallback);
}

bool IniSettingsStore::WriteString(std::string_view section, std::string_view key,
                                   std::string_view value) {
  if (!document_.SetValue(section, key, value)) return false;
  pending_.push_back({std::string(section), std::string(key), std::string(value)});
  return true;
}

bool IniSettingsStore::WriteInt(std::string_view section, std::string_view key, int value) {
  return WriteString(section, key, std::to_string(value));
}

std::string IniSettingsStore::ListKeys(std::string_view section) const {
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

IniDocument IniSettingsStore::WithPending(std::string_view current) const {
  IniDocument document(current);
  for (const Write& write : pending_) document.SetValue(write.section, write.key, write.value);
  return document;
}

void IniSettingsStore::Take(IniDocument document) {
  document_ = std::move(document);
  pending_.clear();
}

}  // namespace zandrel
