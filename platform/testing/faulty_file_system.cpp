#include "platform/testing/faulty_file_system.h"

#include <cerrno>
#include <cstring>

namespace zandrel {
namespace {

Status Injected(FsAction action, const std::string& path) {
  return Status(action, FsCode::kSystem, path, InjectedReason());
}

class FaultyInput final : public InputFile {
 public:
  FaultyInput(FaultyFileSystem& fs, std::unique_ptr<InputFile> inner, std::string path)
      : fs_(fs), inner_(std::move(inner)), path_(std::move(path)) {}
  StatusOr<std::size_t> Read(char* buffer, std::size_t size) override {
    if (fs_.Enter(FsOp::kRead, path_)) return Injected(FsAction::kRead, path_);
    return inner_->Read(buffer, size);
  }
  unsigned Permissions() const override { return inner_->Permissions(); }
  std::uint64_t Size() const override { return inner_->Size(); }
  Status Rewind() override { return inner_->Rewind(); }

 private:
  FaultyFileSystem& fs_;
  std::unique_ptr<InputFile> inner_;
  std::string path_;
};

class FaultyOutput final : public OutputFile {
 public:
  FaultyOutput(FaultyFileSystem& fs, std::unique_ptr<OutputFile> inner, std::string path)
      : fs_(fs), inner_(std::move(inner)), path_(std::move(path)) {}
  Status Write(std::string_view bytes) override {
    // Enter() stands first in the condition so that a write is counted, and the hook run, even
    // after an earlier failure. The first error stays in status_: later writes return it and no
    // longer reach the inner file.
    if (fs_.Enter(FsOp::kWrite, path_) && status_.ok()) status_ = Injected(FsAction::kWrite, path_);
    if (status_.ok()) status_ = inner_->Write(bytes);
    return status_;
  }
  // One write call, however many ranges it carries.
  Status WriteRanges(std::span<const std::string_view> ranges) override {
    if (fs_.Enter(FsOp::kWrite, path_) && status_.ok()) status_ = Injected(FsAction::kWrite, path_);
    if (status_.ok()) status_ = inner_->WriteRanges(ranges);
    return status_;
  }
  Status Close() override {
    const bool fail = fs_.Enter(FsOp::kClose, path_);
    if (fail && status_.ok()) status_ = Injected(FsAction::kWrite, path_);
    // A file whose write or close failed is given up, as the system's own would be.
    if (!status_.ok()) {
      inner_->Abandon();
      return status_;
    }
    status_ = inner_->Close();
    return status_;
  }
  void Abandon() override { inner_->Abandon(); }
  bool Replaces() const override { return inner_->Replaces(); }

 private:
  FaultyFileSystem& fs_;
  std::unique_ptr<OutputFile> inner_;
  std::string path_;
  Status status_;
};

}  // namespace

const char* FsOpName(FsOp op) {
  static constexpr const char* kNames[] = {"open-read", "read",   "open-write", "write",
                                           "close",     "remove", "copy",       "create-folder",
                                           "list",      "query",  "link"};
  static_assert(std::size(kNames) == kFsOpCount, "one name for every operation");
  return kNames[static_cast<int>(op)];
}

std::string InjectedReason() { return std::strerror(EIO); }

bool FaultyFileSystem::Enter(FsOp op, const std::string& path) {
  const std::lock_guard<std::recursive_mutex> lock(mutex_);
  // The number is taken before the hook runs, so a call the hook makes gets a later one. The
  // operation's own count is taken after the hook, so there a nested call of the same kind comes
  // first.
  const long index = calls_++;
  if (hook_) hook_(index, op, path);
  const int nth = op_counts_[static_cast<int>(op)]++;
  // Either setter can make the call fail. FailOp(kWrite, 2) fails write 2 alone; with sticky,
  // writes 2, 3, 4 and so on. Unset, both numbers are -1, which no count equals, and the test for
  // fail_nth_ >= 0 keeps sticky from matching every call of fail_op_.
  const bool fail =
      index == fail_index_ ||
      (op == fail_op_ && (nth == fail_nth_ || (sticky_ && fail_nth_ >= 0 && nth > fail_nth_)));
  return fail;
}

StatusOr<std::unique_ptr<InputFile>> FaultyFileSystem::OpenRead(const std::string& path) {
  if (Enter(FsOp::kOpenRead, path)) return Injected(FsAction::kRead, path);
  auto file = target().OpenRead(path);
  if (!file) return file.status();
  return std::unique_ptr<InputFile>(
      std::make_unique<FaultyInput>(*this, std::move(file.value()), path));
}

StatusOr<std::unique_ptr<OutputFile>> FaultyFileSystem::OpenWrite(const std::string& path,
                                                                  unsigned permissions) {
  if (Enter(FsOp::kOpenWrite, path)) return Injected(FsAction::kWrite, path);
  auto file = target().OpenWrite(path, permissions);
  if (!file) return file.status();
  return std::unique_ptr<OutputFile>(
      std::make_unique<FaultyOutput>(*this, std::move(file.value()), path));
}

Status FaultyFileSystem::Remove(const std::string& path) {
  if (Enter(FsOp::kRemove, path)) return Injected(FsAction::kRemove, path);
  return target().Remove(path);
}

Status FaultyFileSystem::RemoveFolder(const std::string& path) {
  // Shares one count with Remove(), so FailOp(kRemove, 1) hits the second removal, whether of a
  // file or a folder.
  if (Enter(FsOp::kRemove, path)) return Injected(FsAction::kRemove, path);
  return target().RemoveFolder(path);
}

Status FaultyFileSystem::CopyFile(const std::string& source, const std::string& destination) {
  if (Enter(FsOp::kCopy, destination)) return Injected(FsAction::kWrite, destination);
  return target().CopyFile(source, destination);
}

Status FaultyFileSystem::CreateFolder(const std::string& path, unsigned permissions) {
  if (Enter(FsOp::kCreateFolder, path)) return Injected(FsAction::kCreateFolder, path);
  return target().CreateFolder(path, permissions);
}

Status FaultyFileSystem::CreateLink(const std::string& path, const std::string& target_text) {
  if (Enter(FsOp::kLink, path)) return Injected(FsAction::kWrite, path);
  return target().CreateLink(path, target_text);
}

StatusOr<std::string> FaultyFileSystem::ReadLink(const std::string& path) {
  if (Enter(FsOp::kLink, path)) return Injected(FsAction::kRead, path);
  return target().ReadLink(path);
}

StatusOr<std::vector<FolderEntry>> FaultyFileSystem::ListFolder(const std::string& path) {
  if (Enter(FsOp::kList, path)) return Injected(FsAction::kList, path);
  return target().ListFolder(path);
}

std::optional<PathInfo> FaultyFileSystem::Query(const std::string& path) {
  // There is no Status to carry an error here, so an injected failure looks like a path that does
  // not exist.
  if (Enter(FsOp::kQuery, path)) return std::nullopt;
  return target().Query(path);
}

std::optional<PathInfo> FaultyFileSystem::QueryEntry(const std::string& path) {
  if (Enter(FsOp::kQuery, path)) return std::nullopt;
  return target().QueryEntry(path);
}

}  // namespace zandrel
