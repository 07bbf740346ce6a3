#pragma once

#include <string>
#include <vector>

namespace zandrel::testing {

struct ProgramResult {
  int status = -1;  // exit status, or -1 when the program did not end normally
  std::string out;
  std::string err;
};

// Runs `argv` (argv[0] a path) in `cwd` (empty: the current folder) with `input` on its standard
// input, and collects its output.
ProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& input = {},
                         const std::string& cwd = {});

// Starts `argv` with its output discarded and `environment` ("NAME=value") added; returns its pid.
int StartProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment);

// Waits for `pid`; returns its exit status, or -1 when it did not end normally.
int WaitProgram(int pid);

// The zandrel-cli built with the tests (from the ZANDREL_CLI environment variable).
std::string CliPath();

}  // namespace zandrel::testing
