#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/file_system.h"
#include "platform/held_folders.h"
#include "platform/win32/volume_cache.h"
#include "platform/win32/win32_folder_opener.h"

namespace zandrel {

// The file system of Windows, through the wide calls. Byte paths are in `code_page` and are
// converted at each call; '\' separates, '/' is read as '\' too; paths of any length work. A
// path that is no text in the code page fails with kSystem; a folder entry whose name the code
// page cannot spell is listed refused (FolderEntry::refused) and handed to `left_out`. A file or
// folder is never made under a name that Windows reserves (see ReservedNameReason), and an existing
// file is replaced by a temporary beside it that Close() moves over it.
class Win32FileSystem final : public FileSystem {
 public:
  // Receives each entry left out of a listing: action kList, the entry's path as it can be shown.
  using LeftOut = std::function<void(const Status&)>;

  Win32FileSystem(unsigned code_page, LeftOut left_out);
  ~Win32FileSystem() override { ReleaseOutputRoots(); }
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
  std::optional<PathInfo> QueryEntry(const std::string& path) override;
  // Holds `folder` open; the folders below it on the way to an output are then checked to be no
  // link and held, without sharing deletion, through a cache of those checked last.
  Status HoldOutputRoot(const std::string& folder) override;
  void ReleaseOutputRoots() override;
  // Holds `folder` as HoldOutputRoot does; below it, reads, copies' sources, listings and queries
  // are opened from the held folders, their last component's reparse point not followed either.
  Status HoldSourceRoot(const std::string& folder) override;
  void ReleaseSourceRoots() override;
  // Flushes the new file to the disk and moves it over the old one with write-through.
  Status ReplaceWhole(const std::string& path, std::string_view bytes) override;
  // Temporaries are named ".zandrel-PID-START-COUNTER" (stale_temporaries.h); the folder is
  // reached as a path to be written is, and a stale one must be the user's and open nowhere.
  std::size_t RemoveStaleTemporaries(const std::string& folder) override;

 private:
  // A path in its extended form, and the folders held on the way to it for one call.
  struct Reached {
    std::wstring wide;
    HeldFolders<wchar_t>::Way way;
  };
  // The extended form of `path` and, below a held root, the way to it for `action`, each folder
  // on it checked to be no link and held; with `sources_only`, below a root of sources only. A
  // failure when the path is no text of the code page, a folder on the way is a link or cannot
  // be held, or (with `new_name`) its name is one that Windows reserves.
  StatusOr<Reached> Reach(const std::string& path, FsAction action, bool new_name = false,
                          bool sources_only = false);
  // The identity of the open `file` at `path`, which is of `kind`, on `volume` when known.
  std::optional<FileId> IdentityOf(void* file, const std::string& path, EntryKind kind,
                                   std::optional<std::uint64_t> volume = std::nullopt);
  // What `path` names; `entry` leaves a link's reparse point unfollowed.
  std::optional<PathInfo> QueryPath(const std::string& path, bool entry);
  // What the open `file` at `path` is, on `volume` when known; `entry` takes a link's reparse
  // point as kOther.
  std::optional<PathInfo> InfoOf(void* file, const std::string& path, bool entry,
                                 std::optional<std::uint64_t> volume);
  // What the last component of `path`, reached below a held root, is itself (a link unfollowed).
  std::optional<PathInfo> EntryBelow(const Reached& reached, const std::string& path);
  // Opens the regular file `path` for reading: below a root of sources from the held folders,
  // never through a link; elsewhere by its path.
  StatusOr<void*> OpenSourceFile(const std::string& path);
  // A folder open to be listed, and the volume of its files.
  struct ListedFolder {
    void* handle = nullptr;  // closed by the caller
    std::uint64_t volume = 0;
  };
  // Opens the folder `path` to be listed: below a root of sources from the held folders, refused
  // when it is a link; elsewhere by its path. A failure when it is no folder.
  StatusOr<ListedFolder> OpenListed(const std::string& path);
  // Holds `folder` as a root of outputs or of sources.
  Status HoldRoot(const std::string& folder, bool source);

  unsigned code_page_;
  PathRules rules_;
  LeftOut left_out_;
  VolumeCache volumes_;  // of folders whose files were given an identity lately
  Win32FolderOpener opener_;
  HeldFolders<wchar_t> held_;
};

}  // namespace zandrel
