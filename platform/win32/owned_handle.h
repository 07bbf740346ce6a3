#pragma once

#include <utility>

#include "platform/win32/windows_api.h"

namespace zandrel {

// A handle of the system that is closed when it goes.
class OwnedHandle {
 public:
  explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    if (this != &other) {
      Close();
      handle_ = other.Release();
    }
    return *this;
  }
  ~OwnedHandle() { Close(); }
  bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  // Gives the handle up without closing it.
  HANDLE Release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }
  // Closes the handle now; false when the system failed to (its error in GetLastError).
  bool Close() { return !ok() || ::CloseHandle(Release()) != 0; }

 private:
  HANDLE handle_;
};

}  // namespace zandrel
