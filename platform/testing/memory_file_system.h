#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace zandrel {

// How the files of a MemoryFileSystem read and keep what is written to them.
struct MemoryFileOptions {
  // Each read gives at most the next of these sizes, in turn (odd ones split UTF-16 units; 0 and
  // an empty list: as much as asked).
  std::vector<std::size_t> read_pieces = {};
  // A read fails, with the system's input/output error, once this many bytes of a file were read.
  std::size_t readable = static_cast<std::size_t>(-1);
  // False: written bytes are counted, not kept (a sink that costs nothing per byte; Contents()
  // is then empty and Query() gives the size).
  bool keep_written = true;
  // False: files give no view in place (Map() is null), so readers go by Read(). A view (of a
  // file that is not empty) ignores read_pieces and readable: it shows every byte.
  bool map_files = true;
};

// A file system held in memory: folders and regular files (no links), named by the path rules it
// is given, that keeps FileSystem's contract. For tests, fuzz targets and benchmarks that want
// files without a disk.
class MemoryFileSystem final : public FileSystem {
 public:
  explicit MemoryFileSystem(PathRules rules = {}, MemoryFileOptions options = {});

  // Lays out a file with `bytes`, folders on the way included; a file there is replaced.
  void Put(const std::string& path, std::string bytes, unsigned permissions = 0644);
  // Lays out a folder, folders on the way included.
  void PutFolder(const std::string& path);
  // Writes `bytes` over the file at `path` in place, as another program would: files open on it
  // read them from where they are and fail their Check(), and a view of it shows them and fails
  // its Check() when the size changed. False when no file is there.
  bool Rewrite(const std::string& path, std::string bytes);
  // The bytes of a file; nullopt when no file is there.
  std::optional<std::string> Contents(const std::string& path) const;
  // The largest size any read asked for: the reader's buffer.
  std::size_t largest_read() const { return largest_read_; }

  PathRules Rules() const override { return rules_; }
  StatusOr<std::unique_ptr<InputFile>> OpenRead(const std::string& path) override;
  StatusOr<std::unique_ptr<OutputFile>> OpenWrite(const std::string& path,
                                                  unsigned permissions) override;
  Status Remove(const std::string& path) override;
  Status RemoveFolder(const std::string& path) override;
  Status CopyFile(const std::string& source, const std::string& destination) override;
  Status CreateFolder(const std::string& path, unsigned permissions = 0777) override;
  StatusOr<std::vector<FolderEntry>> ListFolder(const std::string& path) override;
  std::optional<PathInfo> Query(const std::string& path) override;
  std::optional<PathInfo> QueryEntry(const std::string& path) override { return Query(path); }

  // A file's bytes; shared by the files open on it, so that they outlive a removal.
  struct Content {
    std::string bytes;
    std::uint64_t size = 0;        // of the bytes written, kept or only counted
    std::uint64_t generation = 0;  // counts the rewrites in place, so readers see a change
  };
  // Puts `content` in place of the file at `path` (made when missing): a replacement's close.
  Status Install(const std::string& path, std::shared_ptr<Content> content, unsigned permissions);
  const MemoryFileOptions& options() const { return options_; }
  void NoteRead(std::size_t asked) { largest_read_ = std::max(largest_read_, asked); }

 private:
  struct Node {
    EntryKind kind = EntryKind::kFile;
    std::uint64_t inode = 0;
    unsigned permissions = 0644;
    std::shared_ptr<Content> content;  // a file's
    std::int64_t change_time = 0;
  };
  const Node* Find(const std::string& path) const;
  // `path` without a trailing separator.
  std::string Key(const std::string& path) const;
  // The folder `path` is in; "" for a top-level name.
  std::string ParentOf(const std::string& key) const;
  bool ParentIsFolder(const std::string& key) const;
  Node& Make(const std::string& key, EntryKind kind, unsigned permissions);

  PathRules rules_;
  MemoryFileOptions options_;
  std::map<std::string, Node> nodes_;  // by path; "" is the top folder
  std::uint64_t next_inode_ = 1;
  std::int64_t clock_ = 0;
  std::size_t largest_read_ = 0;
};

// The two ends of a conversion in memory: a file of `input` open for reading and a new file open
// for writing, on a file system of their own.
class MemoryFilePair {
 public:
  explicit MemoryFilePair(std::string input, MemoryFileOptions options = {});
  InputFile& in() { return *in_; }
  OutputFile& out() { return *out_; }
  // The bytes written so far.
  std::string written() const;
  const MemoryFileSystem& files() const { return files_; }

 private:
  MemoryFileSystem files_;
  std::unique_ptr<InputFile> in_;
  std::unique_ptr<OutputFile> out_;
};

}  // namespace zandrel
