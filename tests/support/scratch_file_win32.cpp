#include <windows.h>

#include <stdexcept>

#include "tests/support/scratch_file.h"

namespace zandrel::testing {

// tmpfile() makes its files in the root of the drive under names that processes running side by
// side may both take; a name of the temporary folder's own is made unique by the system.
std::FILE* ScratchFile() {
  wchar_t folder[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  const DWORD n = ::GetTempPathW(MAX_PATH + 1, folder);
  if (n == 0 || n > MAX_PATH || ::GetTempFileNameW(folder, L"zsc", 0, name) == 0) {
    throw std::runtime_error("no scratch file could be made");
  }
  // "D": deleted when closed.
  std::FILE* file = ::_wfopen(name, L"w+bD");
  if (file == nullptr) {
    ::DeleteFileW(name);
    throw std::runtime_error("no scratch file could be made");
  }
  return file;
}

}  // namespace zandrel::testing
