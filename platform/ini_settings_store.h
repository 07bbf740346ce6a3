#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ini_document.h"
#include "platform/settings_store.h"

namespace zandrel {

// The part of a settings store over one INI file that no system call touches: reads answer from
// the document with the gathered writes applied; a platform's store reads and replaces the file.
class IniSettingsStore : public SettingsStore {
 public:
  std::string GetString(std::string_view section, std::string_view key,
                        std::string_view fallback) const final;
  int GetInt(std::string_view section, std::string_view key, int fallback) const final;
  bool WriteString(std::string_view section, std::string_view key, std::string_view value) final;
  bool WriteInt(std::string_view section, std::string_view key, int value) final;
  std::string ListKeys(std::string_view section) const final;

 protected:
  // True when writes were gathered since the last Take().
  bool has_pending() const { return !pending_.empty(); }
  // The file's text as it is now, `current`, with the gathered writes applied in their order.
  IniDocument WithPending(std::string_view current) const;
  // Makes `document` the text reads answer from and forgets the gathered writes.
  void Take(IniDocument document);

 private:
  struct Write {
    std::string section, key, value;
  };

  IniDocument document_;        // the file as read, with the gathered writes applied
  std::vector<Write> pending_;  // the gathered writes, in their order
};

}  // namespace zandrel
