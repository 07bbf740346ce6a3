#pragma once

#include <span>
#include <string>

#include "drop/drop_host.h"
#include "platform/file_system.h"
#include "settings/file_types.h"

namespace zandrel {

// Everything one drop works with.
struct DropContext {
  FileSystem& fs;
  DropHost& host;
  const FileTypeSnapshot& file_types;
};

// How a drop ended.
enum class DropEnd {
  kFinished,  // every path was handled (some may have failed); the log ends "変換終了しました"
  kCancelled,  // the user cancelled, or a conversion was abandoned at a second variant
  kRefused,    // empty names, a path too long, or a folder tree that would overwrite its source
  kFailed,     // a folder batch stopped at a file it could not read or write
};

// What a drop did: how it ended and what it made. Files are counted as the log lines count them.
struct DropOutcome {
  DropEnd end = DropEnd::kFinished;
  int converted = 0;  // files written by the conversion pass, with or without a replacement
  int copied = 0;     // files copied unchanged
  int skipped = 0;    // files of a type the table leaves out, or whose name did not convert
  int failures = 0;   // file-system calls that failed, each reported to the host
};

// Handles one drop: the dropped `paths` (absolute) in their order, dropped files converted or
// copied beside themselves, the first folder mirrored, every line written to the host's log.
DropOutcome OnDropFiles(const DropContext& context, DropFields& fields,
                        std::span<const std::string> paths);

}  // namespace zandrel
