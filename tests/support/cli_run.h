#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace zandrel::testing {

// What one run of zandrel-cli in this process did.
struct CliRun {
  int status = -1;
  std::string out, err;
};

// Runs zandrel-cli's RunCli over `fs` with `args` (the program's name first) and `input` on its
// standard input, capturing standard output and standard error.
CliRun RunCliInProcess(FileSystem& fs, const std::vector<std::string>& args,
                       std::string_view input = {});

}  // namespace zandrel::testing
