/*
 * Makes temporary folders under random names and removes them through std::filesystem. Errors in
 * removal or in MakeFolders are dropped, but a constructor that finds no free name throws.
 */
#include <filesystem>
#include <random>
#include <stdexcept>

#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace zandrel::testing {

TempDir::TempDir() {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate =
        fs::temp_directory_path() / ("zandrel-test." + std::to_string(random()));
    std::error_code error;
    // False, without an error, when the folder already exists, so another number is tried and no
    // folder is shared.
    if (fs::create_directory(candidate, error)) {
      path_ = candidate.string();
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void MakeFolders(const std::string& path) {
  std::error_code ignored;
  fs::create_directories(path, ignored);
}

}  // namespace zandrel::testing
