/*
 * Reads a regular file in order and notices when it changes meanwhile. OpenSource yields a checked
 * handle, which Win32InputFile owns, recording the file's state and size at construction. Read()
 * counts down what is left of that size to spot an early end, and Check(), meant for after the
 * last read, compares the state again.
 */
#include "platform/win32/win32_input_file.h"

#include <algorithm>

#include "platform/messages.h"
#include "platform/win32/handle_info.h"
#include "platform/win32/refusals.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_error.h"

namespace zandrel {
namespace {

Status ChangedWhileRead(const std::string& path) {
  return Status(FsAction::kRead, FsCode::kSystem, path,
                std::string(platform_text::kChangedWhileRead));
}

}  // namespace

std::optional<FileState> StateOf(HANDLE file) {
  FILE_BASIC_INFO basic;
  LARGE_INTEGER size;
  if (!::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) ||
      !::GetFileSizeEx(file, &size)) {
    return std::nullopt;
  }
  return FileState{size.QuadPart, basic.LastWriteTime.QuadPart, basic.ChangeTime.QuadPart};
}

Status CheckUnchanged(HANDLE file, const std::string& path,
                      const std::optional<FileState>& opened) {
  // A state that was known at opening but cannot be read now counts as a change.
  if (!opened || StateOf(file) == opened) return Status::Ok();
  return ChangedWhileRead(path);
}

StatusOr<HANDLE> OpenSource(const std::wstring& wide, const std::string& path, FsAction action,
                            unsigned code_page) {
  constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  OwnedHandle file(::CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.ok()) {
    // Saved first, since IsFolderAt may overwrite the last error. A folder fails this open with a
    // mere access error, hence the separate look.
    const DWORD error = ::GetLastError();
    if (IsFolderAt(wide)) return FolderRefused(action, path);
    return Failure(action, path, error, code_page);
  }
  // Devices and pipes can open by path too, so the kind is checked on the handle, which `file`
  // closes on refusal.
  const std::optional<FILE_ATTRIBUTE_TAG_INFO> tag = AttributesOf(file.get());
  if (!tag || KindOf(file.get(), *tag, false) != EntryKind::kFile) return NotRegular(action, path);
  return file.Release();
}

Win32InputFile::Win32InputFile(HANDLE file, std::string path, unsigned permissions,
                               unsigned code_page)
    : file_(file),
      path_(std::move(path)),
      permissions_(permissions),
      code_page_(code_page),
      opened_(StateOf(file)) {
  LARGE_INTEGER bytes;
  // If the size cannot be read both stay 0, and no early end is ever reported.
  if (::GetFileSizeEx(file, &bytes)) left_ = size_ = static_cast<std::uint64_t>(bytes.QuadPart);
}

StatusOr<std::size_t> Win32InputFile::Read(char* buffer, std::size_t size) {
  DWORD read = 0;
  // No more than the file holds (and a little, to see its end): Wine makes every page of the
  // buffer given to a read present, which costs more than the read of a small file.
  const std::uint64_t want = std::max<std::uint64_t>(left_ + 1, kSmallestRead);
  // With 100000 bytes left and a larger buffer this asks for 100001, or kMaxTransfer if that is
  // less; with 10 left it asks for up to 16384.
  const DWORD chunk = static_cast<DWORD>(std::min<std::uint64_t>({size, want, kMaxTransfer}));
  if (!::ReadFile(file_.get(), buffer, chunk, &read, nullptr)) {
    const DWORD error = ::GetLastError();
    if (error != ERROR_HANDLE_EOF) {
      return Status(FsAction::kRead, FsCode::kSystem, path_, ErrorText(error, code_page_));
    }
    read = 0;
  }
  // A read of no bytes into an empty buffer says nothing about the end, hence the test of `chunk`.
  if (read == 0 && left_ > 0 && chunk > 0) cut_short_ = true;
  // A file that grew can give more than was left; the clamp keeps the unsigned count from
  // wrapping.
  left_ -= std::min<std::uint64_t>(left_, read);
  return std::size_t{read};
}

Status Win32InputFile::Check() const {
  return cut_short_ ? ChangedWhileRead(path_) : CheckUnchanged(file_.get(), path_, opened_);
}

Status Win32InputFile::Rewind() {
  LARGE_INTEGER start{};
  if (!::SetFilePointerEx(file_.get(), start, nullptr, FILE_BEGIN)) {
    return Status(FsAction::kRead, FsCode::kSystem, path_, ErrorText(::GetLastError(), code_page_));
  }
  // Restarts the count for the next pass; `opened_` is kept, so Check() still covers the time
  // since opening.
  left_ = size_;
  return Status::Ok();
}

}  // namespace zandrel
