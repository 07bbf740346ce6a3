#include "platform/testing/faulty_file_system.h"

#include <algorithm>

namespace zandrel {
namespace {

class FaultyInput final : public InputFile {
 public:
  FaultyInput(FaultyFileSystem& fs, std::unique_ptr<InputFile> inner)
      : fs_(fs), inner_(std::move(inner)) {}
  long Read(char* buffer, std::size_t size) override {
    return fs_.Enter(FsOp::kRead) ? -1 : inner_->Read(buffer, size);
  }
  unsigned Permissions() const override { return inner_->Permissions(); }

 private:
  FaultyFileSystem& fs_;
  std::unique_ptr<InputFile> inner_;
};

class FaultyOutput final : public OutputFile {
 public:
  FaultyOutput(FaultyFileSystem& fs, std::unique_ptr<OutputFile> inner)
      : fs_(fs), inner_(std::move(inner)) {}
  bool Write(std::string_view bytes) override {
    if (fs_.Enter(FsOp::kWrite)) ok_ = false;
    return ok_ && (ok_ = inner_->Write(bytes));
  }
  bool Close() override {
    const bool fail = fs_.Enter(FsOp::kClose);
    const bool closed = inner_->Close();
    return ok_ && closed && !fail;
  }

 private:
  FaultyFileSystem& fs_;
  std::unique_ptr<OutputFile> inner_;
  bool ok_ = true;
};

}  // namespace

const char* FsOpName(FsOp op) {
  static const char* const kNames[] = {"open-read", "read",   "open-write",    "write",
                                       "close",     "remove", "is-folder",     "copy",
                                       "create-folder", "list", "same-file"};
  return kNames[static_cast<int>(op)];
}

bool FaultyFileSystem::failed(long index) const {
  return std::find(failed_.begin(), failed_.end(), index) != failed_.end();
}

bool FaultyFileSystem::Enter(FsOp op) {
  const long index = static_cast<long>(ops_.size());
  if (hook_) hook_(index, op);
  ops_.push_back(op);
  const int nth = op_counts_[static_cast<int>(op)]++;
  const bool fail = index == fail_index_ ||
                    (op == fail_op_ && (nth == fail_nth_ || (sticky_ && fail_nth_ >= 0 && nth > fail_nth_)));
  if (fail) failed_.push_back(index);
  return fail;
}

std::unique_ptr<InputFile> FaultyFileSystem::OpenRead(const std::string& path) {
  if (Enter(FsOp::kOpenRead)) return nullptr;
  auto file = inner_.OpenRead(path);
  return file ? std::make_unique<FaultyInput>(*this, std::move(file)) : nullptr;
}

std::unique_ptr<OutputFile> FaultyFileSystem::OpenWrite(const std::string& path,
                                                        unsigned permissions) {
  if (Enter(FsOp::kOpenWrite)) return nullptr;
  auto file = inner_.OpenWrite(path, permissions);
  return file ? std::make_unique<FaultyOutput>(*this, std::move(file)) : nullptr;
}

bool FaultyFileSystem::Remove(const std::string& path) {
  return !Enter(FsOp::kRemove) && inner_.Remove(path);
}

bool FaultyFileSystem::IsFolder(const std::string& path) {
  return !Enter(FsOp::kIsFolder) && inner_.IsFolder(path);
}

bool FaultyFileSystem::CopyFile(const std::string& source, const std::string& destination) {
  return !Enter(FsOp::kCopy) && inner_.CopyFile(source, destination);
}

bool FaultyFileSystem::CreateFolder(const std::string& path) {
  return !Enter(FsOp::kCreateFolder) && inner_.CreateFolder(path);
}

std::optional<std::vector<FolderEntry>> FaultyFileSystem::ListFolder(const std::string& path) {
  if (Enter(FsOp::kList)) return std::nullopt;
  return inner_.ListFolder(path);
}

bool FaultyFileSystem::SameFile(const std::string& a, const std::string& b) {
  // A failed identity query leaves only the comparison of the paths.
  if (Enter(FsOp::kSameFile)) return a == b;
  return inner_.SameFile(a, b);
}

}  // namespace zandrel
