/*
 * Holds the settings as a document in memory plus a queue of writes, so a read sees a write at
 * once while the file changes only in Flush(). Flush() reads the file anew and replays the queue
 * over it, so that changes made to other keys in the meantime survive. The new text becomes the
 * store's own only after the file has taken it; a failed flush keeps the queue for the next try.
 */
#include "platform/ini_settings_store.h"

#include "platform/ini_integer.h"

namespace zandrel {

IniSettingsStore::IniSettingsStore(std::shared_ptr<FileSystem> fs, std::string path)
    : IniSettingsStore(std::move(fs), path, path) {}

IniSettingsStore::IniSettingsStore(std::shared_ptr<FileSystem> fs, std::string read_path,
                                   std::string write_path)
    : fs_(std::move(fs)), read_path_(std::move(read_path)), write_path_(std::move(write_path)) {
  StatusOr<std::string> file = ReadFile(read_path_);
  read_status_ = file.status();
  if (file) document_ = IniDocument(*file);
}

StatusOr<std::string> IniSettingsStore::ReadFile(const std::string& path) const {
  StatusOr<std::string> file = fs_->ReadWhole(path, kMaxSettingsFileSize);
  // A folder on the way that is no folder leaves nothing there either.
  if (!file && file.status().code() != FsCode::kNotFound && !fs_->QueryEntry(path)) {
    return Status(FsAction::kRead, FsCode::kNotFound, path, file.status().reason());
  }
  return file;
}

std::string IniSettingsStore::GetString(std::string_view section, std::string_view key,
                                        std::string_view fallback) const {
  std::optional<std::string> value = document_.Value(section, key);
  return value ? std::move(*value) : std::string(fallback);
}

int IniSettingsStore::GetInt(std::string_view section, std::string_view key, int fallback) const {
  const std::optional<std::string> value = document_.Value(section, key);
  if (!value) return fallback;
  // A value without digits gives the fallback just as a missing key does, while "12abc" gives 12.
  return ParseIniInteger(*value).value_or(fallback);
}

bool IniSettingsStore::WriteString(std::string_view section, std::string_view key,
                                   std::string_view value) {
  if (!document_.SetValue(section, key, value)) return false;
  // Queued only once the document has accepted it. Two writes to one key both stay, and replaying
  // them in order lets the later win.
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
    // Stops at the first name that does not fit, even if a shorter one follows. Keys "a" and "bc"
    // need 6 bytes: "a", NUL, "bc", NUL, NUL.
    if (list.size() + name.size() + 2 > kKeyListSize) break;  // the name, its NUL, the last NUL
    list += name;
    list += '\0';
  }
  list += '\0';
  return list;
}

bool IniSettingsStore::Flush() {
  if (pending_.empty()) return true;
  // The file as it is now: the one to be written when it exists, else the one read at start.
  StatusOr<std::string> file = ReadFile(write_path_);
  // Noted before `file` may take the text from the old path: a missing target has to be written
  // even when the writes change nothing in that text.
  bool exists = file.ok();
  if (file.status().code() == FsCode::kNotFound && read_path_ != write_path_) {
    file = ReadFile(read_path_);
    if (file.status().code() == FsCode::kNotFound) file = std::string();
  } else if (file.status().code() == FsCode::kNotFound) {
    file = std::string();
  }
  // A file that is there but cannot be read is never replaced, since its other settings would be
  // lost.
  if (!file) {
    flush_status_ = file.status();
    return false;
  }
  IniDocument current(*file);
  for (const Write& write : pending_) current.SetValue(write.section, write.key, write.value);
  const std::string text = current.Text();
  if (!exists || text != *file) {
    if (Status replaced = fs_->ReplaceWhole(write_path_, text); !replaced.ok()) {
      flush_status_ = std::move(replaced);
      return false;
    }
  }
  document_ = std::move(current);
  pending_.clear();
  // From here on the old path is no longer consulted; if the written file vanishes, the next flush
  // starts from empty text.
  read_path_ = write_path_;
  read_status_ = Status::Ok();
  flush_status_ = Status::Ok();
  return true;
}

}  // namespace zandrel
