#pragma once

#include <string>

#include "platform/ini_settings_store.h"
#include "platform/win32/win32_whole_file.h"

namespace zandrel {

// The settings store over one INI file on Windows. The file is read once, at construction, from
// `read_path`; writes go to `write_path` (the same file, or the new home of a file read from where
// earlier installations kept it). Reads answer from the text read with the gathered writes applied.
class Win32SettingsStore final : public IniSettingsStore {
 public:
  // An empty `read_path` reads as an empty file; an empty `write_path` makes every Flush() fail.
  Win32SettingsStore(std::wstring read_path, std::wstring write_path);

  // What reading the file at construction found; kFailed means every read gives its fallback.
  WholeRead read_status() const { return read_status_; }
  // The system's error code of a kFailed read, 0 otherwise.
  unsigned long read_error() const { return read_error_; }
  // The system's error code of the last failed Flush(), 0 otherwise.
  unsigned long flush_error() const { return flush_error_; }

  bool Flush() override;

 private:
  std::wstring read_path_;
  std::wstring write_path_;
  WholeRead read_status_;
  unsigned long read_error_ = 0;
  unsigned long flush_error_ = 0;
};

}  // namespace zandrel
