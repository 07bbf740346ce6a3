#pragma once

#include <atomic>
#include <span>
#include <string>
#include <vector>

#include "drop/created_log.h"
#include "drop/drop_gate.h"
#include "drop/drop_host.h"
#include "drop/drop_options.h"
#include "platform/file_system.h"
#include "settings/file_types.h"

namespace zandrel {

// Everything one drop works with.
struct DropContext {
  FileSystem& fs;
  DropHost& host;
  const FileTypeSnapshot& file_types;
  const DropOptions* options = nullptr;  // null: the table's rules
  // Set from another thread or a signal handler to stop the drop at the next file, as a cancel
  // does; null: nobody stops it.
  const std::atomic<bool>* stop_requested = nullptr;
  // Held from another thread to make the drop wait at its next safe point; null: never held.
  DropGate* gate = nullptr;
};

// How a drop ended.
enum class DropEnd {
  kFinished,  // every path was handled (some may have failed); the log ends "変換終了しました"
  kCancelled,  // the user cancelled, or a conversion was abandoned at a second variant
  kRefused,    // empty names, a path too long, or a folder tree that would overwrite its source
  kFailed,     // a folder batch stopped at a file it could not write (one it could not read
               // is a failure of its own, and the batch goes on), or memory ran out
};

// What a drop did: how it ended and what it made. Files are counted as the log lines count them.
struct DropOutcome {
  DropEnd end = DropEnd::kFinished;
  int converted = 0;        // files written by the conversion pass, with or without a replacement
  int copied = 0;           // files copied unchanged
  int skipped = 0;          // files left out: unlisted or excluded, links and special files, names
                            // that did not convert
  int failures = 0;         // file-system calls that failed, each reported to the host
  EncodingTally encodings;  // what the converted files were read as
  // Of the files a folder mirror got (converted or copied), how many, and how many of them
  // replaced a file the mirror held already (a mirror that existed).
  int mirror_files = 0;
  int replaced = 0;
  // When a folder batch was cancelled or failed: what it created (nothing it only overwrote),
  // in order, and the file it was writing when it stopped (empty when none was left).
  bool folder_batch = false;  // a folder was mirrored (or its batch stopped)
  std::vector<CreatedEntry> created;
  std::string partial;
  bool partial_created = false;  // whether `partial` is among `created`
};

// Handles one drop: the dropped `paths` (absolute) in their order, dropped files converted or
// copied beside themselves, the first folder mirrored, every line written to the host's log.
DropOutcome OnDropFiles(const DropContext& context, DropFields& fields,
                        std::span<const std::string> paths);

}  // namespace zandrel
