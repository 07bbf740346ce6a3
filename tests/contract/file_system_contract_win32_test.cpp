// The contract suite against the Windows file system and the preview over it.
#include <windows.h>
#undef CopyFile

#include <set>

#include "platform/preview_file_system.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_file_system.h"
#include "tests/contract/file_system_contract.h"

namespace zandrel::testing {
namespace {

// True under Wine, which answers CreateSymbolicLinkW with success and makes no link.
bool UnderWine() {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

bool MakeSymlink(const std::string& target, const std::string& link) {
  const unsigned code_page = SystemCodePage();
  const auto wide_target = WideOf(target, code_page), wide_link = WideOf(link, code_page);
  if (!wide_target || !wide_link) return false;
  const DWORD attributes = ::GetFileAttributesW(wide_target->c_str());
  const DWORD folder =
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)
          ? SYMBOLIC_LINK_FLAG_DIRECTORY
          : 0;
  // 0x2: SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE, for a user in developer mode.
  return ::CreateSymbolicLinkW(wide_link->c_str(), wide_target->c_str(), folder | 0x2) != 0;
}

// Truncates the file and writes `bytes` into it through a handle of its own.
bool RewriteInPlace(FileSystem&, const std::string& path, const std::string& bytes) {
  const auto wide = WideOf(path, SystemCodePage());
  if (!wide) return false;
  const HANDLE file = ::CreateFileW(wide->c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok =
      ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) != 0 &&
      written == bytes.size();
  return ::CloseHandle(file) != 0 && ok;
}

std::unique_ptr<FileSystem> MakeWin32(FileSystem&, const std::string&) {
  return std::make_unique<Win32FileSystem>(SystemCodePage(), nullptr);
}

// The preview over the real file system; what it would write reads back at the suite's paths.
std::unique_ptr<FileSystem> MakePreview(FileSystem& real, const std::string& root) {
  std::set<std::string> read_back;
  for (const char* name : {"old.txt", "new.txt", "p.sh", "dest.ico", "fresh.ico"}) {
    read_back.insert(root + "\\" + name);
  }
  return std::make_unique<PreviewFileSystem>(
      real, [](std::string_view) {}, std::move(read_back));
}

const std::function<bool(const std::string&, const std::string&)> kLinks =
    UnderWine() ? nullptr
                : std::function<bool(const std::string&, const std::string&)>(MakeSymlink);

INSTANTIATE_TEST_SUITE_P(Win32, FileSystemContract,
                         ::testing::Values(FileSystemUnderTest{.name = "Win32",
                                                               .make = MakeWin32,
                                                               .keeps_permissions = false,
                                                               .make_symlink = kLinks,
                                                               .names_ignore_case = true,
                                                               .rewrite_in_place = RewriteInPlace,
                                                               .holds_sources = true},
                                           FileSystemUnderTest{"Preview", MakePreview, false,
                                                               kLinks, true}),
                         ContractName);

}  // namespace
}  // namespace zandrel::testing
