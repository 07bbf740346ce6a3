#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/file_system.h"

namespace zandrel::testing {

// One implementation of FileSystem under the contract suite.
struct FileSystemUnderTest {
  std::string name;
  // The file system to test, over the real folder `root`; `real` is the system's own file
  // system, which the suite uses to lay out fixtures where the tested one only pretends.
  std::function<std::unique_ptr<FileSystem>(FileSystem& real, const std::string& root)> make;
  // Whether new files keep the permission bits they were given (POSIX-like systems).
  bool keeps_permissions = true;
  // Makes a symbolic link at `link` to `target`; null when the platform test cannot.
  std::function<bool(const std::string& target, const std::string& link)> make_symlink;
  // Whether names that differ only in ASCII case name one file (Windows).
  bool names_ignore_case = false;
  // Whether the tested system holds its files itself (in memory): fixtures are laid out through it.
  bool self_contained = false;
  // Writes `bytes` over the file at `path` in place (the same file, not a replacement), behind the
  // back of `tested`, as another program would; null when the platform test cannot.
  std::function<bool(FileSystem& tested, const std::string& path, const std::string& bytes)>
      rewrite_in_place = nullptr;
  // Whether HoldSourceRoot holds folders, so that no source below it is read through a link.
  bool holds_sources = false;
  // Whether a new output tells what it made once closed (OutputFile::Made).
  bool tells_made = false;
};

// The suite: instantiate it with INSTANTIATE_TEST_SUITE_P(Name, FileSystemContract,
// ::testing::Values(FileSystemUnderTest{...}, ...), ContractName).
class FileSystemContract : public ::testing::TestWithParam<FileSystemUnderTest> {
 protected:
  void SetUp() override;
  void TearDown() override;

  // `root` joined with `relative` by the tested system's separator ('/' in `relative`).
  std::string At(const std::string& relative) const;
  // Lays out a file with `bytes` through the real file system, folders on the way included.
  void Put(const std::string& relative, const std::string& bytes);
  // Lays out a folder through the real file system.
  void PutFolder(const std::string& relative);
  // The whole content of a file, read through the tested file system; nullopt when it fails.
  std::optional<std::string> Read(const std::string& path);
  // Writes a whole file through the tested file system.
  Status Write(const std::string& path, const std::string& bytes, unsigned permissions = 0644);

  // Where fixtures are laid out and looked at behind the tested system's back.
  FileSystem& Layout() const { return GetParam().self_contained ? *fs_ : *real_; }

  std::unique_ptr<FileSystem> real_;
  std::unique_ptr<FileSystem> fs_;
  std::string root_;
};

// The test name of an implementation.
std::string ContractName(const ::testing::TestParamInfo<FileSystemUnderTest>& info);

}  // namespace zandrel::testing
