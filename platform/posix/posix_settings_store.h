#pragma once

#include <string>

#include "platform/ini_settings_store.h"
#include "platform/posix/whole_file.h"

namespace zandrel {

// The settings store over one INI file on a POSIX system. The file is read once, at
// construction; reads answer from that text with the gathered writes applied. Writes that were
// not flushed are lost when the store goes.
class PosixSettingsStore final : public IniSettingsStore {
 public:
  // Reads the file at `path` now; a missing file reads as empty.
  explicit PosixSettingsStore(std::string path);

  const std::string& path() const { return path_; }
  // What reading the file at construction found: kFailed means every read gives its fallback.
  ReadStatus read_status() const { return read_status_; }
  // The errno of a kFailed read, 0 otherwise.
  int read_error() const { return read_error_; }

  bool Flush() override;

 private:
  std::string path_;
  ReadStatus read_status_;
  int read_error_ = 0;
};

}  // namespace zandrel
