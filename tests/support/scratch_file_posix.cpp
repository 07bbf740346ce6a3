/*
 * Takes the scratch file from std::tmpfile, which deletes it on closing.
 */
#include <stdexcept>

#include "tests/support/scratch_file.h"

namespace zandrel::testing {

std::FILE* ScratchFile() {
  std::FILE* file = std::tmpfile();
  if (file == nullptr) throw std::runtime_error("no scratch file could be made");
  return file;
}

}  // namespace zandrel::testing
