#pragma once

#include <string>
#include <utility>

namespace zandrel {

// What the core was doing when a call failed.
enum class FsAction {
  kRead,          // opening or reading a file (a copy's source too)
  kWrite,         // creating, writing or closing a file (a copy's destination too)
  kList,          // listing a folder
  kCreateFolder,  // creating a folder
  kRemove,        // deleting a file
  kConvert,       // converting a file's contents in their own encoding
};

// Why a call failed, as the system said it.
enum class FsCode {
  kOk,
  kExists,          // a folder to create is already there
  kNotRegularFile,  // a FIFO, socket, device or folder where a regular file was needed
  kSameFile,        // the destination is the source itself
  kNotFound,        // nothing at the path
  kSystem,          // any other refusal of the system; the reason holds its text
  kEncoding,        // text whose encoding does not allow the conversion; the reason says why
  kTooManyOpen,     // the process or the system has as many files open as it may
};

// The outcome of a file-system call: success, or the action, the path and the reason of a
// failure (the system's error text), kept so that a front end can say why.
class Status {
 public:
  // Success.
  Status() = default;
  Status(FsAction action, FsCode code, std::string path, std::string reason)
      : action_(action), code_(code), path_(std::move(path)), reason_(std::move(reason)) {}
  static Status Ok() { return {}; }

  bool ok() const { return code_ == FsCode::kOk; }
  FsAction action() const { return action_; }
  FsCode code() const { return code_; }
  const std::string& path() const { return path_; }
  const std::string& reason() const { return reason_; }
  // One line for a person: "cannot read /p/a.txt: Permission denied"; "" on success.
  std::string ToString() const;

 private:
  FsAction action_ = FsAction::kRead;
  FsCode code_ = FsCode::kOk;
  std::string path_;
  std::string reason_;
};

// The system's own text, in its language, for a path that names nothing.
std::string NotFoundReason();

// The C library's text for the errno value `error`, in the texts' language where the system has
// that language (POSIX: its locale installed), else in the C locale's.
std::string ErrnoReason(int error);

// A value, or the Status of why there is none.
template <typename T>
class StatusOr {
 public:
  StatusOr(T value) : value_(std::move(value)) {}          // NOLINT: a value converts implicitly
  StatusOr(Status status) : status_(std::move(status)) {}  // NOLINT: so does a failure
  bool ok() const { return status_.ok(); }
  explicit operator bool() const { return ok(); }
  const Status& status() const { return status_; }
  T& value() { return value_; }
  const T& value() const { return value_; }
  T& operator*() { return value_; }
  const T& operator*() const { return value_; }
  T* operator->() { return &value_; }
  const T* operator->() const { return &value_; }

 private:
  T value_{};
  Status status_;
};

}  // namespace zandrel
