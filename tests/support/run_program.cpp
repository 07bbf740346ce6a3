/*
 * Reads the path of the program under test from ZANDREL_CLI, and throws when it is unset.
 */
#include "tests/support/run_program.h"

#include <cstdlib>
#include <stdexcept>

namespace zandrel::testing {

std::string CliPath() {
  const char* path = std::getenv("ZANDREL_CLI");
  if (path == nullptr) throw std::runtime_error("ZANDREL_CLI is not set");
  return path;
}

}  // namespace zandrel::testing
