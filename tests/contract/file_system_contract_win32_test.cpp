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

INSTANTIATE_TEST_SUITE_P(
    Win32, FileSystemContract,
    ::testing::Values(FileSystemUnderTest{"Win32", MakeWin32, false, kLinks, true},
                      FileSystemUnderTest{"Preview", MakePreview, false, kLinks, true}),
    ContractName);

}  // namespace
}  // namespace zandrel::testing
