/*
 * Names this process's temporaries and clears away those whose writers have ended. A name carries
 * its writer's process id and creation time, so a later process can read them back and ask through
 * WriterRuns whether that writer is still alive. RemoveStaleTemporariesIn first gathers the
 * matching names, then hands each to RemoveIfStale, which opens the entry, checks it through that
 * handle and deletes it through the same handle. A check that fails leaves the entry in place and
 * uncounted.
 */
#include "platform/win32/stale_temporaries.h"

#include <windows.h>
// aclapi.h needs windows.h first.
#include <aclapi.h>

#include <atomic>
#include <optional>
#include <vector>

namespace zandrel {
namespace {

std::uint64_t TicksOf(const FILETIME& time) {
  // The high half counts units of 2^32: high 1 and low 2 give 4294967298.
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The name in ASCII, as every temporary's is; nullopt for any other.
std::optional<std::string> AsciiOf(const wchar_t* name) {
  std::string ascii;
  for (; *name != L'\0'; ++name) {
    if (*name > 0x7F) return std::nullopt;
    ascii += static_cast<char>(*name);
  }
  return ascii;
}

// The user this process runs as, as a security identifier; empty when it cannot be had.
std::vector<unsigned char> ThisUser() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  // The first call has no buffer and serves only to learn the size needed; a size still 0
  // afterwards counts as failure.
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size);
  const bool ok =
      size > 0 && ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size) != 0;
  ::CloseHandle(token);
  if (!ok) return {};
  PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
  // The identifier lies inside `buffer`, which ends with this function, so its bytes are copied
  // out.
  const DWORD length = ::GetLengthSid(sid);
  const auto* bytes = static_cast<const unsigned char*>(sid);
  return std::vector<unsigned char>(bytes, bytes + length);
}

// Whether the open `file` is owned by `user`.
bool OwnedBy(HANDLE file, const std::vector<unsigned char>& user) {
  // With the user unknown, no file counts as owned, so nothing is removed.
  if (user.empty()) return false;
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                        nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  // `owner` points into `descriptor`, so the comparison must come before LocalFree.
  const bool same =
      owner != nullptr && ::EqualSid(owner, const_cast<unsigned char*>(user.data())) != 0;
  ::LocalFree(descriptor);
  return same;
}

// Removes the entry `path` when it is a stale temporary of the user `user`; true when removed.
bool RemoveIfStale(const std::wstring& path, const TemporaryWriter& writer,
                   const std::vector<unsigned char>& user) {
  // Shared with no writer: a file still open for writing is not taken. The entry itself is
  // opened, never what a reparse point leads to.
  HANDLE file = ::CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES | READ_CONTROL,
                              FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool removed = false;
  BY_HANDLE_FILE_INFORMATION info;
  if (::GetFileInformationByHandle(file, &info) &&
      !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
      ::GetFileType(file) == FILE_TYPE_DISK && OwnedBy(file, user) && !WriterRuns(writer)) {
    FILE_DISPOSITION_INFO disposition{};
    // The mark takes effect once the handle is closed, and it applies to the very file checked
    // above, even if the name has come to mean another.
    disposition.DeleteFile = TRUE;
    removed = ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                           sizeof disposition) != 0;
  }
  ::CloseHandle(file);
  return removed;
}

}  // namespace

TemporaryWriter ThisWriter() {
  // Computed once, at the first call; a creation time that cannot be had is stored as 0, which
  // WriterRuns takes as unknown.
  static const TemporaryWriter writer = [] {
    FILETIME created, exited, kernel, user;
    const bool timed = ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
    return TemporaryWriter{static_cast<long>(::GetCurrentProcessId()),
                           timed ? TicksOf(created) : 0};
  }();
  return writer;
}

std::wstring NewTemporaryName() {
  static std::atomic<std::uint64_t> counter{0};
  const std::string name = TemporaryNameOf(ThisWriter(), counter.fetch_add(1));
  return std::wstring(name.begin(), name.end());
}

bool WriterRuns(const TemporaryWriter& writer) {
  if (writer.pid <= 0) return false;
  HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE,
                                 static_cast<DWORD>(writer.pid));
  // Denied access shows that a process with this id exists, so it counts as running; other errors
  // count as no such process.
  if (process == nullptr) return ::GetLastError() == ERROR_ACCESS_DENIED;
  // A wait of 0 ms only polls: a process that has exited but is still referenced can be opened,
  // and its handle is then signaled.
  bool runs = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  FILETIME created, exited, kernel, user;
  // Without a start time, or when the times cannot be read, the id alone decides.
  if (runs && writer.start != 0 && ::GetProcessTimes(process, &created, &exited, &kernel, &user) &&
      TicksOf(created) != writer.start) {
    runs = false;  // another process given the writer's id since
  }
  ::CloseHandle(process);
  return runs;
}

std::size_t RemoveStaleTemporariesIn(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  const std::wstring pattern = folder + L"\\.zandrel-*";
  HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return 0;
  // Collected first, so that the search is closed before any entry is deleted.
  std::vector<std::pair<std::wstring, TemporaryWriter>> candidates;
  do {
    const std::optional<std::string> name = AsciiOf(found.cFileName);
    if (!name) continue;
    if (const std::optional<TemporaryWriter> writer = WriterOfTemporary(*name)) {
      candidates.emplace_back(found.cFileName, *writer);
    }
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  if (candidates.empty()) return 0;
  const std::vector<unsigned char> user = ThisUser();
  std::size_t removed = 0;
  for (const auto& [name, writer] : candidates) {
    removed += RemoveIfStale(folder + L"\\" + name, writer, user) ? 1 : 0;
  }
  return removed;
}

}  // namespace zandrel
