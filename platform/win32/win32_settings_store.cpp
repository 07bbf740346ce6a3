/*
 * Merges the gathered writes into the INI file as it is on disk when Flush() runs, not into the
 * text read at construction. Flush() reads again, applies the pending writes, replaces the file
 * only when needed and then takes the result as its new base.
 */
#include "platform/win32/win32_settings_store.h"

namespace zandrel {

Win32SettingsStore::Win32SettingsStore(std::wstring read_path, std::wstring write_path)
    : read_path_(std::move(read_path)), write_path_(std::move(write_path)) {
  WholeFileBytes file = read_path_.empty() ? WholeFileBytes{} : ReadWholeFileW(read_path_);
  read_status_ = file.status;
  read_error_ = file.error;
  Take(IniDocument(file.bytes));
}

bool Win32SettingsStore::Flush() {
  if (!has_pending()) return true;
  if (write_path_.empty()) return false;
  // The file as it is now: the one to be written when it exists, else the one read at start.
  WholeFileBytes file = ReadWholeFileW(write_path_);
  if (file.status == WholeRead::kMissing && read_path_ != write_path_) {
    file = ReadWholeFileW(read_path_);
    // Text from the old home counts as kMissing, so the new file is written even when the text is
    // unchanged.
    file.status = file.status == WholeRead::kRead ? WholeRead::kMissing : file.status;
  }
  if (file.status == WholeRead::kFailed) {
    flush_error_ = file.error;
    return false;
  }
  IniDocument current = WithPending(file.bytes);
  std::string text = current.Text();
  if (file.status != WholeRead::kRead || text != file.bytes) {
    if (const unsigned long error = ReplaceWholeFileW(write_path_, text); error != 0) {
      flush_error_ = error;
      return false;
    }
  }
  Take(std::move(current));
  // Later flushes find both paths equal and no longer fall back to the old home.
  read_path_ = write_path_;
  read_status_ = WholeRead::kRead;
  read_error_ = 0;
  flush_error_ = 0;
  return true;
}

}  // namespace zandrel
