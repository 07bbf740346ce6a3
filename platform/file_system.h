#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/code_page.h"

namespace zandrel {

// How paths are spelled on a platform.
struct PathRules {
  char separator = '/';
  CodePage code_page = CodePage::kUtf8;
  std::size_t max_path = 4095;  // longest path accepted, in bytes
};

// What an enumeration reports an entry to be.
enum class EntryKind {
  kFolder,  // a real folder (never a link to one)
  kFile,    // a regular file, directly or through a symbolic link
  kOther,   // a link to a folder, a dangling link, a FIFO, socket or device: left alone
};

// The identity of a file: equal for every path that names the same file.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileId&, const FileId&) = default;
};

struct FileIdHash {
  std::size_t operator()(const FileId& id) const {
    return std::hash<std::uint64_t>()(id.inode * 0x9E3779B97F4A7C15ull ^ id.device);
  }
};

struct FolderEntry {
  std::string name;
  EntryKind kind = EntryKind::kOther;
  FileId id;  // of what the entry leads to when it is a link to a file
};

// What a path names, links followed.
struct PathInfo {
  EntryKind kind = EntryKind::kOther;  // kFolder, kFile (a regular file) or kOther
  FileId id;
};

// A file open for reading.
class InputFile {
 public:
  virtual ~InputFile() = default;
  // Reads up to `size` bytes into `buffer`; returns the count, 0 at the end, -1 on a read error.
  virtual long Read(char* buffer, std::size_t size) = 0;
  // The read, write and execute bits of the file (set-id and sticky bits are not passed on).
  virtual unsigned Permissions() const = 0;
};

// A file open for writing. Writes may be buffered; Close() flushes them.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  // Appends `bytes`; false once anything failed to reach the file.
  virtual bool Write(std::string_view bytes) = 0;
  // Flushes and closes; false when any write or the close failed. Called at most once.
  virtual bool Close() = 0;
};

// The file operations the core needs of the system.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual PathRules Rules() const = 0;
  // Opens a regular file for reading; nullptr when it does not open or is no regular file.
  virtual std::unique_ptr<InputFile> OpenRead(const std::string& path) = 0;
  // Creates or empties a regular file for writing, with `permissions`; nullptr on failure.
  virtual std::unique_ptr<OutputFile> OpenWrite(const std::string& path, unsigned permissions) = 0;
  // Deletes a file; false when it could not.
  virtual bool Remove(const std::string& path) = 0;
  // True when `path` names an existing folder; a failed query is false.
  virtual bool IsFolder(const std::string& path) = 0;
  // Copies a regular file over `destination`, replacing it; refuses (false) when both name the
  // same file or the source is no regular file.
  virtual bool CopyFile(const std::string& source, const std::string& destination) = 0;
  // Creates one folder whose parent exists; false, changing nothing, when it exists or fails.
  virtual bool CreateFolder(const std::string& path) = 0;
  // Every entry of the folder but "." and "..", sorted by name in byte order, read whole before
  // this returns; nullopt when the folder cannot be listed.
  virtual std::optional<std::vector<FolderEntry>> ListFolder(const std::string& path) = 0;
  // True when both paths name the same file: by identity when `b` exists, by equal paths otherwise.
  virtual bool SameFile(const std::string& a, const std::string& b) = 0;
  // What `path` names; nullopt when nothing is there or it cannot be queried.
  virtual std::optional<PathInfo> Query(const std::string& path) = 0;
  // What `path` itself is, a link not followed (a link, even a dangling one, is kOther).
  virtual std::optional<PathInfo> QueryEntry(const std::string& path) = 0;
};

}  // namespace zandrel
