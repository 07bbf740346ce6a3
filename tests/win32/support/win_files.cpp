/*
 * Gives the Windows tests scratch folders, whole-file reads and writes, sorted folder listings and
 * a way to run a program and collect its output. Paths are wide strings, and the file helpers pass
 * them through ExtendedPath just before each system call, so callers keep the plain form.
 * WinTempDir makes its folder on construction and deletes the tree on destruction, listing each
 * level with Names. RunWinProgram feeds and drains three pipes at once and returns only after the
 * child has exited. Some helpers report failure in their result, others add a test failure and
 * return an empty value.
 */
#include "tests/win32/support/win_files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <thread>

#include "platform/win32/long_path.h"
#include "platform/win32/wide_text.h"

namespace zandrel::testing {
namespace {

// Deletes what it can and ignores failures. A folder is emptied first because RemoveDirectoryW
// refuses one with entries; Names has closed its search by then, so deleting does not disturb the
// listing. Files lose their attributes first, since a read-only one could not be deleted.
void RemoveTree(const std::wstring& path) {
  const std::wstring extended = ExtendedPath(path);
  const DWORD attributes = ::GetFileAttributesW(extended.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    for (const std::wstring& name : Names(path)) RemoveTree(path + L"\\" + name);
    ::RemoveDirectoryW(extended.c_str());
  } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    ::RemoveDirectoryW(extended.c_str());  // a link to a folder goes, not what it leads to
  } else {
    ::SetFileAttributesW(extended.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(extended.c_str());
  }
}

}  // namespace

WinTempDir::WinTempDir() {
  wchar_t base[MAX_PATH + 1];
  const DWORD n = ::GetTempPathW(MAX_PATH + 1, base);
  std::wstring folder(base, n);
  while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
  // CreateDirectoryW both tests and claims the name, so two processes cannot end up with the same
  // folder. Only a name already taken is worth another number; other errors end the loop at once.
  for (unsigned i = 0;; ++i) {
    path_ = folder + L"\\zandrel-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
            std::to_wstring(::GetTickCount64()) + L"-" + std::to_wstring(i);
    if (::CreateDirectoryW(path_.c_str(), nullptr)) break;
    if (::GetLastError() != ERROR_ALREADY_EXISTS || i > 1000) {
      ADD_FAILURE() << "cannot make a temporary folder";
      break;
    }
  }
}

WinTempDir::~WinTempDir() { RemoveTree(path_); }

// For calls that take paths as bytes in the system code page. A path it cannot spell fails the
// test and gives an empty string.
std::string WinTempDir::bytes() const {
  const std::optional<std::string> b = BytesOf(path_, SystemCodePage());
  EXPECT_TRUE(b) << "the temporary folder cannot be spelled in the code page";
  return b.value_or("");
}

// Text that cannot be converted gives an empty string without a test failure, unlike Sys below.
std::wstring Wide(std::string_view utf8) { return WideOf(utf8, CP_UTF8).value_or(L""); }

std::string Sys(std::string_view utf8) {
  const std::optional<std::string> b = BytesOf(Wide(utf8), SystemCodePage());
  EXPECT_TRUE(b) << utf8 << " cannot be spelled in code page " << SystemCodePage();
  return b.value_or("");
}

bool PutFile(const std::wstring& path, std::string_view bytes) {
  HANDLE h = ::CreateFileW(ExtendedPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  // Empty content needs no write, as CREATE_ALWAYS has already cut the file to nothing. A short
  // write counts as a failure.
  const bool ok = bytes.empty() || (::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()),
                                                &written, nullptr) &&
                                    written == bytes.size());
  // CloseHandle stands first so that the handle is closed even when the write failed.
  return ::CloseHandle(h) && ok;
}

// nullopt means the file could not be opened; an empty file gives an empty string.
std::optional<std::string> GetFile(const std::wstring& path) {
  HANDLE h = ::CreateFileW(ExtendedPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  DWORD read = 0;
  while (::ReadFile(h, buffer, sizeof buffer, &read, nullptr) && read > 0)
    bytes.append(buffer, read);
  ::CloseHandle(h);
  return bytes;
}

bool MakeFolder(const std::wstring& path) {
  return ::CreateDirectoryW(ExtendedPath(path).c_str(), nullptr) != 0;
}

bool Exists(const std::wstring& path) {
  return ::GetFileAttributesW(ExtendedPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A folder that cannot be listed looks the same as an empty one. Sorting gives tests a fixed order
// by character value, whatever order the file system uses: ".zandrel-…" comes before "old.txt".
std::vector<std::wstring> Names(const std::wstring& path) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  HANDLE h = ::FindFirstFileW((ExtendedPath(path) + L"\\*").c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = data.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (::FindNextFileW(h, &data));
  ::FindClose(h);
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// `argument` quoted so that the C run-time's parser gives it back whole.
std::wstring Quoted(const std::wstring& argument) {
  // An empty argument needs its quotes, or it would vanish from the command line.
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are special to the parser only before a quote. There each is doubled and one
    // more escapes the quote: one backslash and a quote become three backslashes and a quote.
    // Elsewhere they are written as they came.
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

// Reads until every write end of the pipe is closed, so the caller must close its own copy first
// or this never returns.
std::string Drain(HANDLE pipe) {
  std::string bytes;
  char buffer[65536];
  DWORD read = 0;
  while (::ReadFile(pipe, buffer, sizeof buffer, &read, nullptr) && read > 0) {
    bytes.append(buffer, read);
  }
  return bytes;
}

}  // namespace

WinProgramResult RunWinProgram(const std::wstring& program,
                               const std::vector<std::wstring>& arguments, const std::string& input,
                               const std::wstring& cwd) {
  WinProgramResult result;
  // Both ends of each pipe start out inheritable, and the three that stay here are then taken
  // back. A child holding a copy of in_write would never see its input end.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE in_read, in_write, out_read, out_write, err_read, err_write;
  ::CreatePipe(&in_read, &in_write, &inherit, 0);
  ::CreatePipe(&out_read, &out_write, &inherit, 0);
  ::CreatePipe(&err_read, &err_write, &inherit, 0);
  ::SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
  std::wstring command = Quoted(program);
  for (const std::wstring& argument : arguments) command += L" " + Quoted(argument);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in_read;
  startup.hStdOutput = out_write;
  startup.hStdError = err_write;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write to the command line, hence the mutable buffer.
  const bool started =
      ::CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       cwd.empty() ? nullptr : cwd.c_str(), &startup, &process);
  ::CloseHandle(in_read);
  ::CloseHandle(out_write);
  ::CloseHandle(err_write);
  if (!started) {
    ADD_FAILURE() << "cannot start the program: error " << ::GetLastError();
    ::CloseHandle(in_write);
    ::CloseHandle(out_read);
    ::CloseHandle(err_read);
    return result;
  }
  // All three pipes are served at once. Read one after another, a child that filled the error pipe
  // would block while this thread still waited for its output.
  std::thread err_reader([&] { result.err = Drain(err_read); });
  // Closing the pipe afterwards, even when there is no input, is what tells the child that its
  // input has ended.
  std::thread in_writer([&] {
    DWORD written = 0;
    if (!input.empty()) {
      ::WriteFile(in_write, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
    }
    ::CloseHandle(in_write);
  });
  result.out = Drain(out_read);
  // Both threads use locals of this function by reference, so they must finish before it returns.
  err_reader.join();
  in_writer.join();
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(process.hProcess, &code);
  // Codes above the range of int turn negative: 0xC0000005 becomes -1073741819.
  result.status = static_cast<int>(code);
  ::CloseHandle(process.hProcess);
  ::CloseHandle(process.hThread);
  ::CloseHandle(out_read);
  ::CloseHandle(err_read);
  return result;
}

std::wstring CliProgram() {
  wchar_t value[32768];
  const DWORD n = ::GetEnvironmentVariableW(L"ZANDREL_CLI", value, 32768);
  // Zero means unset or empty; a value too long for the buffer returns the size it needs instead
  // of filling it.
  if (n == 0 || n >= 32768) {
    ADD_FAILURE() << "ZANDREL_CLI is not set";
    return L"";
  }
  // CMake names the program by its build machine's path; Wine reaches it through drive Z:.
  std::wstring path(value, n);
  // For example, /build/cli.exe becomes Z:\build\cli.exe. A path that does not start with a slash
  // is returned unchanged.
  if (!path.empty() && path[0] == L'/') {
    for (wchar_t& c : path) {
      if (c == L'/') c = L'\\';
    }
    path = L"Z:" + path;
  }
  return path;
}

}  // namespace zandrel::testing
