/*
 * Loads the INI text once at construction; Flush merges the gathered writes into a fresh read
 * before replacing the file.
 */
#include "platform/posix/posix_settings_store.h"

namespace zandrel {

PosixSettingsStore::PosixSettingsStore(std::string path) : path_(std::move(path)) {
  WholeFile file = ReadWholeFile(path_);
  read_status_ = file.status;
  read_error_ = file.error;
  Take(IniDocument(file.bytes));
}

bool PosixSettingsStore::Flush() {
  if (!has_pending()) return true;
  const WholeFile file = ReadWholeFile(path_);
  if (file.status == ReadStatus::kFailed) return false;
  IniDocument current = WithPending(file.bytes);
  std::string text = current.Text();
  // A missing file is written even when the merged text is empty, since only a kRead file can
  // already match.
  if (file.status != ReadStatus::kRead || text != file.bytes) {
    if (!ReplaceWholeFile(path_, text)) return false;
  }
  Take(std::move(current));
  read_status_ = ReadStatus::kRead;
  read_error_ = 0;
  return true;
}

}  // namespace zandrel
