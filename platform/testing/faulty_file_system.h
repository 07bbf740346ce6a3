#pragma once

#include <array>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/forwarding_file_system.h"

namespace zandrel {

// Every kind of call that passes through the file system interface.
enum class FsOp {
  kOpenRead,
  kRead,
  kOpenWrite,
  kWrite,
  kClose,
  kRemove,
  kCopy,
  kCreateFolder,
  kList,
  kQuery,
  kLink,   // making or reading a symbolic link
  kCount,  // the number of operations above
};

inline constexpr int kFsOpCount = static_cast<int>(FsOp::kCount);

// Name of an operation, for test traces.
const char* FsOpName(FsOp op);

// The reason a failing call gives: the system's text for an input/output error.
std::string InjectedReason();

// Wraps a file system, numbers every call made through it (file reads, writes and closes
// included) and makes chosen calls fail as the system would report it. Safe for calls from
// several threads; their numbers then follow the order they arrive in.
class FaultyFileSystem final : public ForwardingFileSystem {
 public:
  explicit FaultyFileSystem(FileSystem& inner) : ForwardingFileSystem(inner) {}

  // Makes call number `index` (0-based, over all operations) fail.
  void FailCall(long index) { fail_index_ = index; }
  // Makes the `nth` (0-based) call of `op` fail, and every later one too when `sticky`.
  void FailOp(FsOp op, int nth, bool sticky = false) {
    fail_op_ = op;
    fail_nth_ = nth;
    sticky_ = sticky;
  }
  // Runs `hook` before every call, with its number, operation and path (for a file's reads,
  // writes and close, the file's path; for a copy, the destination), to watch or change files.
  void SetHook(std::function<void(long, FsOp, const std::string&)> hook) {
    hook_ = std::move(hook);
  }

  long calls() const {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    return calls_;
  }

  StatusOr<std::unique_ptr<InputFile>> OpenRead(const std::string& path) override;
  StatusOr<std::unique_ptr<OutputFile>> OpenWrite(const std::string& path,
                                                  unsigned permissions) override;
  Status Remove(const std::string& path) override;
  Status RemoveFolder(const std::string& path) override;
  Status CopyFile(const std::string& source, const std::string& destination) override;
  Status CreateFolder(const std::string& path, unsigned permissions = 0777) override;
  Status CreateLink(const std::string& path, const std::string& target) override;
  StatusOr<std::string> ReadLink(const std::string& path) override;
  StatusOr<std::vector<FolderEntry>> ListFolder(const std::string& path) override;
  std::optional<PathInfo> Query(const std::string& path) override;
  std::optional<PathInfo> QueryEntry(const std::string& path) override;

  // Counts one call of `op`; true when it must fail. Used by the wrapped files too, whose writes
  // may come from a thread of their own.
  bool Enter(FsOp op, const std::string& path);

 private:
  long calls_ = 0;
  std::array<int, kFsOpCount> op_counts_{};
  long fail_index_ = -1;
  FsOp fail_op_ = FsOp::kOpenRead;
  int fail_nth_ = -1;
  bool sticky_ = false;
  std::function<void(long, FsOp, const std::string&)> hook_;
  // Calls come from a mirror's workers too; the hook runs under it, and may call in again.
  mutable std::recursive_mutex mutex_;
};

}  // namespace zandrel
