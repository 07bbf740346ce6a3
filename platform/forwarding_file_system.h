/*
 * A base for wrappers around a FileSystem: each virtual call overridden here goes unchanged to one
 * target held by reference. The non-virtual helpers ReadWhole, IsFolder and SameFile are inherited
 * and run on the wrapper, so they reach the target through whatever OpenRead or Query the wrapper
 * overrides.
 */
#pragma once

#include "platform/file_system.h"

namespace zandrel {

// Passes every call on to another file system, so that a wrapper overrides only what it changes.
// ReplaceWhole is not passed on: it goes through the wrapper's own OpenWrite, so that a preview
// plans it and a fault wrapper can fail it.
class ForwardingFileSystem : public FileSystem {
 public:
  // The target is not owned and must outlive this object.
  explicit ForwardingFileSystem(FileSystem& target) : target_(target) {}

  FileSystem& target() const { return target_; }

  PathRules Rules() const override { return target_.Rules(); }
  StatusOr<std::unique_ptr<InputFile>> OpenRead(const std::string& path) override {
    return target_.OpenRead(path);
  }
  StatusOr<std::unique_ptr<OutputFile>> OpenWrite(const std::string& path,
                                                  unsigned permissions) override {
    return target_.OpenWrite(path, permissions);
  }
  Status Remove(const std::string& path) override { return target_.Remove(path); }
  Status RemoveFolder(const std::string& path) override { return target_.RemoveFolder(path); }
  // The target copies by its own means, so a wrapper that overrides OpenRead or OpenWrite does not
  // see copies unless it overrides this too.
  Status CopyFile(const std::string& source, const std::string& destination) override {
    return target_.CopyFile(source, destination);
  }
  // The default is repeated because C++ takes default arguments from the static type of the call,
  // not from the overridden method.
  Status CreateFolder(const std::string& path, unsigned permissions = 0777) override {
    return target_.CreateFolder(path, permissions);
  }
  bool MakesLinks() const override { return target_.MakesLinks(); }
  Status CreateLink(const std::string& path, const std::string& target) override {
    return target_.CreateLink(path, target);
  }
  StatusOr<std::string> ReadLink(const std::string& path) override {
    return target_.ReadLink(path);
  }
  StatusOr<std::vector<FolderEntry>> ListFolder(const std::string& path) override {
    return target_.ListFolder(path);
  }
  std::optional<PathInfo> Query(const std::string& path) override { return target_.Query(path); }
  std::optional<PathInfo> QueryEntry(const std::string& path) override {
    return target_.QueryEntry(path);
  }
  // The base version answers ok without holding anything, so without this override a wrapped
  // system would silently lose its protection against swapped links.
  Status HoldOutputRoot(const std::string& folder) override {
    return target_.HoldOutputRoot(folder);
  }
  void ReleaseOutputRoots() override { target_.ReleaseOutputRoots(); }
  std::size_t RemoveStaleTemporaries(const std::string& folder) override {
    return target_.RemoveStaleTemporaries(folder);
  }
  Status HoldSourceRoot(const std::string& folder) override {
    return target_.HoldSourceRoot(folder);
  }
  void ReleaseSourceRoots() override { target_.ReleaseSourceRoots(); }

 private:
  FileSystem& target_;
};

}  // namespace zandrel
