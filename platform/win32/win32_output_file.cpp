#include "platform/win32/win32_output_file.h"

#include <algorithm>

#include "platform/win32/handle_info.h"
#include "platform/win32/refusals.h"
#include "platform/win32/stale_temporaries.h"
#include "platform/win32/wide_path.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_error.h"

namespace zandrel {
namespace {

constexpr std::size_t kWriteBuffer = 256 * 1024;

// Outputs share reading and writing, not deletion: the file cannot be moved away meanwhile.
constexpr DWORD kOutputShare = FILE_SHARE_READ | FILE_SHARE_WRITE;

// The attributes that a replacing file takes over from the file it replaces.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// What stands at `wide`, which could not be created new (the system's `error`), looked at without
// following a link and without opening it for writing: the attributes a file replacing it keeps,
// or the refusal to replace it.
StatusOr<DWORD> ReplacedAttributes(const std::wstring& wide, const std::string& path, DWORD error,
                                   unsigned code_page, const ReplacedCheck& check) {
  constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  const OwnedHandle there(
      ::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  const std::optional<FILE_ATTRIBUTE_TAG_INFO> tag =
      there.ok() ? AttributesOf(there.get()) : std::nullopt;
  if (!tag) return Failure(FsAction::kWrite, path, error, code_page);
  if (Status regular = RefuseUnlessRegular(there.get(), *tag, FsAction::kWrite, path);
      !regular.ok()) {
    return regular;
  }
  if (check) {
    if (Status checked = check(there.get()); !checked.ok()) return checked;
  }
  return tag->FileAttributes & kKeptAttributes;
}

// Opens a new temporary in the folder of `wide` (`path` in bytes) with `attributes`, to be moved
// over it at Close().
StatusOr<std::unique_ptr<Win32OutputFile>> OpenReplacing(const std::wstring& wide,
                                                         const std::string& path, DWORD attributes,
                                                         unsigned code_page) {
  const std::wstring folder(wide.data(), wide.size() - NameOf(wide).size());
  const DWORD flags =
      (attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL) | FILE_FLAG_OPEN_REPARSE_POINT;
  DWORD failure = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < 100 && failure == ERROR_FILE_EXISTS; ++attempt) {
    std::wstring temp = folder + NewTemporaryName();
    const HANDLE file = ::CreateFileW(temp.c_str(), GENERIC_WRITE, kOutputShare, nullptr,
                                      CREATE_NEW, flags, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      return std::make_unique<Win32OutputFile>(file, path, code_page, std::move(temp), wide);
    }
    failure = ::GetLastError();
  }
  return Failure(FsAction::kWrite, path, failure, code_page);
}

}  // namespace

bool WriteAll(HANDLE file, const char* data, std::size_t size) {
  while (size > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, kMaxTransfer));
    DWORD written = 0;
    if (!::WriteFile(file, data, chunk, &written, nullptr) || written == 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

Win32OutputFile::Win32OutputFile(HANDLE file, std::string path, unsigned code_page,
                                 std::wstring temp, std::wstring target)
    : file_(file),
      path_(std::move(path)),
      code_page_(code_page),
      temp_(std::move(temp)),
      target_(std::move(target)) {
  buffer_.reserve(kWriteBuffer);
}

Win32OutputFile::~Win32OutputFile() {
  if (file_.ok()) Abandon();
}

Status Win32OutputFile::Write(std::string_view bytes) {
  if (!status_.ok()) return status_;
  if (buffer_.size() + bytes.size() > kWriteBuffer) {
    if (!Flush()) return status_;
    if (bytes.size() >= kWriteBuffer) {
      if (!WriteAll(file_.get(), bytes.data(), bytes.size())) Fail(::GetLastError());
      return status_;
    }
  }
  buffer_.append(bytes);
  return status_;
}

Status Win32OutputFile::Close() {
  if (status_.ok()) Flush();
  if (!file_.Close()) Fail(::GetLastError());
  if (!temp_.empty()) {
    if (status_.ok() && !::MoveFileExW(temp_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      Fail(::GetLastError());
    }
    if (!status_.ok()) ::DeleteFileW(temp_.c_str());  // the old file stays as it was
  }
  return status_;
}

void Win32OutputFile::Abandon() {
  if (file_.ok() && temp_.empty() && status_.ok()) Flush();  // a new file keeps what it got
  file_.Close();
  if (!temp_.empty()) ::DeleteFileW(temp_.c_str());
}

void Win32OutputFile::Fail(DWORD error) {
  if (status_.ok()) {
    status_ = Status(FsAction::kWrite, CodeOf(error), path_, ErrorText(error, code_page_));
  }
}

bool Win32OutputFile::Flush() {
  const bool written = WriteAll(file_.get(), buffer_.data(), buffer_.size());
  buffer_.clear();
  if (!written) Fail(::GetLastError());
  return written;
}

StatusOr<std::unique_ptr<Win32OutputFile>> OpenOutput(const std::wstring& wide,
                                                      const std::string& path, unsigned code_page,
                                                      const ReplacedCheck& check) {
  constexpr DWORD kNew = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
  const HANDLE file =
      ::CreateFileW(wide.c_str(), GENERIC_WRITE, kOutputShare, nullptr, CREATE_NEW, kNew, nullptr);
  if (file != INVALID_HANDLE_VALUE) return std::make_unique<Win32OutputFile>(file, path, code_page);
  // Something is there: a regular file is replaced whole, by a temporary in its folder moved over
  // it at the end.
  const StatusOr<DWORD> kept = ReplacedAttributes(wide, path, ::GetLastError(), code_page, check);
  if (!kept) return kept.status();
  return OpenReplacing(wide, path, *kept, code_page);
}

}  // namespace zandrel
