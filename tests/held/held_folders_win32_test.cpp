// HeldFolders over the folders of Windows, opened with NtCreateFile from the folder before them.
#include <windows.h>

#include "platform/win32/long_path.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_folder_opener.h"
#include "tests/held/held_folders_suite.h"
#include "tests/support/temp_dir.h"

namespace zandrel::testing {
namespace {

struct Win32Tree {
  using Char = wchar_t;
  TempDir dir;
  Win32FolderOpener win32{SystemCodePage()};
  FolderOpener<wchar_t>& opener() { return win32; }
  FolderHandle OpenRoot() {
    return *OpenHeldRoot(Path(""), FsAction::kWrite, dir.path(), SystemCodePage());
  }
  std::wstring Path(const std::string& relative) const {
    std::wstring path = ExtendedPath(*WideOf(dir.path(), SystemCodePage()));
    if (!relative.empty()) path += L'\\';
    for (char c : relative) path += c == '/' ? L'\\' : static_cast<wchar_t>(c);
    return path;
  }
  void MakeFolder(const std::string& relative) {
    for (std::size_t end = 0; end != std::string::npos;) {
      end = relative.find('/', end + 1);
      ::CreateDirectoryW(Path(relative.substr(0, end)).c_str(), nullptr);
    }
  }
  // Wine answers CreateSymbolicLinkW with success and makes no link; Windows makes one for an
  // administrator or in developer mode.
  bool MakeLink(const std::string& relative, const std::string& target) {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    if (ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr) return false;
    return ::CreateSymbolicLinkW(Path(relative).c_str(), Path(target).c_str(), 0x1 | 0x2) != 0 &&
           (::GetFileAttributesW(Path(relative).c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Win32, HeldFoldersSuite, Win32Tree);

}  // namespace
}  // namespace zandrel::testing
