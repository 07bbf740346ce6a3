#pragma once

#include <string>
#include <vector>

#include "platform/ini_document.h"
#include "platform/posix/whole_file.h"
#include "platform/settings_store.h"

namespace zandrel {

// The settings store over one INI file on a POSIX system. The file is read once, at
// construction; reads answer from that text with the gathered writes applied. Writes that were
// not flushed are lost when the store goes.
class PosixSettingsStore final : public SettingsStore {
 public:
  // Reads the file at `path` now; a missing file reads as empty.
  explicit PosixSettingsStore(std::string path);

  const std::string& path() const { return path_; }
  // What reading the file at construction found: kFailed means every read gives its fallback.
  ReadStatus read_status() const { return read_status_; }
  // The errno of a kFailed read, 0 otherwise.
  int read_error() const { return read_error_; }

  std::string GetString(std::string_view section, std::string_view key,
                        std::string_view fallback) const override;
  int GetInt(std::string_view section, std::string_view key, int fallback) const override;
  bool WriteString(std::string_view section, std::string_view key, std::string_view value) override;
  bool WriteInt(std::string_view section, std::string_view key, int value) override;
  std::string ListKeys(std::string_view section) const override;
  bool Flush() override;

 private:
  struct Write {
    std::string section, key, value;
  };

  std::string path_;
  ReadStatus read_status_;
  int read_error_ = 0;
  IniDocument document_;        // the file as read, with the gathered writes applied
  std::vector<Write> pending_;  // the gathered writes, in their order
};

}  // namespace zandrel
