#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zandrel::testing {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class WinTempDir {
 public:
  WinTempDir();
  ~WinTempDir();
  WinTempDir(const WinTempDir&) = delete;
  WinTempDir& operator=(const WinTempDir&) = delete;
  // The folder, wide, without a trailing separator.
  const std::wstring& wide() const { return path_; }
  // The folder in the system code page.
  std::string bytes() const;
  // `name` (wide) below the folder.
  std::wstring operator/(std::wstring_view name) const {
    return path_ + L"\\" + std::wstring(name);
  }

 private:
  std::wstring path_;
};

// `utf8` in the system code page; fails the test when it cannot be spelled there.
std::string Sys(std::string_view utf8);
// `utf8` as UTF-16.
std::wstring Wide(std::string_view utf8);

// Writes `bytes` to the file `path` (any length), replacing it; true on success.
bool PutFile(const std::wstring& path, std::string_view bytes);
// The bytes of the file `path`, nullopt when it cannot be read.
std::optional<std::string> GetFile(const std::wstring& path);
// Creates the folder `path`; true on success.
bool MakeFolder(const std::wstring& path);
// Whether something is at `path`.
bool Exists(const std::wstring& path);
// The names in the folder `path` (wide), sorted, without "." and "..".
std::vector<std::wstring> Names(const std::wstring& path);

struct WinProgramResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs `program` with `arguments` (wide, quoted as the C run-time reads them) in `cwd` (empty:
// the current folder) with `input` on its standard input; collects its output.
WinProgramResult RunWinProgram(const std::wstring& program,
                               const std::vector<std::wstring>& arguments,
                               const std::string& input = {}, const std::wstring& cwd = {});

// zandrel-cli.exe of this build (the ZANDREL_CLI environment variable), wide.
std::wstring CliProgram();

}  // namespace zandrel::testing
