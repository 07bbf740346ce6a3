#pragma once

#include <cstdio>

#include "platform/file_system.h"

namespace zandrel {

// Runs zandrel-cli with its arguments and streams; returns the exit status: 0 when the drop ended
// with "変換終了しました", 1 when it ended otherwise, 2 for a usage error.
int RunCli(int argc, const char* const* argv, std::FILE* in, std::FILE* out, std::FILE* err);

// The same over the file system `fs` (the settings file is still read from the system).
int RunCli(int argc, const char* const* argv, FileSystem& fs, std::FILE* in, std::FILE* out,
           std::FILE* err);

}  // namespace zandrel
