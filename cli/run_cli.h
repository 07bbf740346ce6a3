#pragma once

#include <cstdio>

#include "cli/cli_options.h"
#include "platform/file_system.h"

namespace zandrel {

// Runs zandrel-cli with its arguments and streams; returns the exit status: 0 when the drop
// finished without a failed file-system call, 1 when it ended otherwise, 2 for a usage error,
// 130, 143 or 129 when SIGINT, SIGTERM or SIGHUP stopped it.
int RunCli(int argc, const char* const* argv, std::FILE* in, std::FILE* out, std::FILE* err);

// The same over the file system `fs` (the settings file is still read from the system).
int RunCli(int argc, const char* const* argv, FileSystem& fs, std::FILE* in, std::FILE* out,
           std::FILE* err);

// Runs parsed options over the file system `fs`; the exit status as above.
int RunCli(const CliOptions& options, FileSystem& fs, std::FILE* in, std::FILE* out,
           std::FILE* err);

}  // namespace zandrel
