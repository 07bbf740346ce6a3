#include "platform/testing/faulty_file_system.h"

namespace zandrel {
namespace {

class FaultyInput final : public InputFile {
 public:
  FaultyInput(FaultyFileSystem& fs, std::unique_ptr<InputFile> inner, std::string path)
      : fs_(fs), inner_(std::move(inner)), path_(std::move(path)) {}
  long Read(char* buffer, std::size_t size) override {
    return fs_.Enter(FsOp::kRead, path_) ? -1 : inner_->Read(buffer, size);
  }
  unsigned Permissions() const override { return inner_->Permissions(); }

 private:
  FaultyFileSystem& fs_;
  std::unique_ptr<InputFile> inner_;
  std::string path_;
};

class FaultyOutput final : public OutputFile {
 public:
  FaultyOutput(FaultyFileSystem& fs, std::unique_ptr<OutputFile> inner, std::string path)
      : fs_(fs), inner_(std::move(inner)), path_(std::move(path)) {}
  bool Write(std::string_view bytes) override {
    if (fs_.Enter(FsOp::kWrite, path_)) ok_ = false;
    return ok_ && (ok_ = inner_->Write(bytes));
  }
  bool Close() override {
    const bool fail = fs_.Enter(FsOp::kClose, path_);
    const bool closed = inner_->Close();
    return ok_ && closed && !fail;
  }

 private:
  FaultyFileSystem& fs_;
  std::unique_ptr<OutputFile> inner_;
  std::string path_;
  bool ok_ = true;
};

}  // namespace

const char* FsOpName(FsOp op) {
  static const char* const kNames[] = {"open-read",     "read",   "open-write", "write",
                                       "close",         "remove", "is-folder",  "copy",
                                       "create-folder", "list",   "same-file"};
  return kNames[static_cast<int>(op)];
}

bool FaultyFileSystem::Enter(FsOp op, const std::string& path) {
  const long index = calls_++;
  if (hook_) hook_(index, op, path);
  const int nth = op_counts_[static_cast<int>(op)]++;
  const bool fail =
      index == fail_index_ ||
      (op == fail_op_ && (nth == fail_nth_ || (sticky_ && fail_nth_ >= 0 && nth > fail_nth_)));
  return fail;
}

std::unique_ptr<InputFile> FaultyFileSystem::OpenRead(const std::string& path) {
  if (Enter(FsOp::kOpenRead, path)) return nullptr;
  auto file = inner_.OpenRead(path);
  return file ? std::make_unique<FaultyInput>(*this, std::move(file), path) : nullptr;
}

std::unique_ptr<OutputFile> FaultyFileSystem::OpenWrite(const std::string& path,
                                                        unsigned permissions) {
  if (Enter(FsOp::kOpenWrite, path)) return nullptr;
  auto file = inner_.OpenWrite(path, permissions);
  return file ? std::make_unique<FaultyOutput>(*this, std::move(file), path) : nullptr;
}

bool FaultyFileSystem::Remove(const std::string& path) {
  return !Enter(FsOp::kRemove, path) && inner_.Remove(path);
}

bool FaultyFileSystem::IsFolder(const std::string& path) {
  return !Enter(FsOp::kIsFolder, path) && inner_.IsFolder(path);
}

bool FaultyFileSystem::CopyFile(const std::string& source, const std::string& destination) {
  return !Enter(FsOp::kCopy, destination) && inner_.CopyFile(source, destination);
}

bool FaultyFileSystem::CreateFolder(const std::string& path) {
  return !Enter(FsOp::kCreateFolder, path) && inner_.CreateFolder(path);
}

std::optional<std::vector<FolderEntry>> FaultyFileSystem::ListFolder(const std::string& path) {
  if (Enter(FsOp::kList, path)) return std::nullopt;
  return inner_.ListFolder(path);
}

bool FaultyFileSystem::SameFile(const std::string& a, const std::string& b) {
  // A failed identity query leaves only the comparison of the paths.
  if (Enter(FsOp::kSameFile, b)) return a == b;
  return inner_.SameFile(a, b);
}

std::optional<PathInfo> FaultyFileSystem::Query(const std::string& path) {
  if (Enter(FsOp::kQuery, path)) return std::nullopt;
  return inner_.Query(path);
}

std::optional<PathInfo> FaultyFileSystem::QueryEntry(const std::string& path) {
  if (Enter(FsOp::kQuery, path)) return std::nullopt;
  return inner_.QueryEntry(path);
}

}  // namespace zandrel
