#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/ini_document.h"
#include "platform/settings_store.h"
#include "platform/status.h"

namespace zandrel {

// Largest settings file the store reads.
inline constexpr std::size_t kMaxSettingsFileSize = 16 * 1024 * 1024;

// The settings store over one INI file, reached through a file system. The file is read once, at
// construction; reads answer from that text with the gathered writes applied, and Flush() applies
// them to the file as it is then in one ReplaceWhole(). Writes not flushed are lost with the store.
class IniSettingsStore final : public SettingsStore {
 public:
  // Reads the file at `path` now; a missing file reads as empty.
  IniSettingsStore(std::shared_ptr<FileSystem> fs, std::string path);
  // Reads the file at `read_path` now; writes go to `write_path` (the same file, or the new home
  // of a file read from where earlier installations kept it).
  IniSettingsStore(std::shared_ptr<FileSystem> fs, std::string read_path, std::string write_path);

  // What reading the file at construction found: ok, kNotFound for a missing file (read as
  // empty), or the failure after which every read gives its fallback.
  const Status& read_status() const { return read_status_; }
  // Why the last Flush() failed; ok when it did not.
  const Status& flush_status() const { return flush_status_; }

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
  // The bytes of the file at `path`, or why not: kNotFound when nothing is there.
  StatusOr<std::string> ReadFile(const std::string& path) const;

  std::shared_ptr<FileSystem> fs_;
  std::string read_path_;
  std::string write_path_;
  Status read_status_;
  Status flush_status_;
  IniDocument document_;        // the file as read, with the gathered writes applied
  std::vector<Write> pending_;  // the gathered writes, in their order
};

}  // namespace zandrel
