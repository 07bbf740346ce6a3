#pragma once

#include <string>
#include <string_view>

#include "drop/drop_files.h"
#include "engine/file_encoding.h"

namespace zandrel {

// What a folder batch did.
struct FolderTreeResult {
  // The count of folders and files created; -2 when a text file would be written onto its
  // source; -1 when a text file could not be converted (cancelled, aborted, its output failed,
  // or DropContext::stop_requested set). A source that cannot be read is reported and left out; the
  // batch goes on.
  int result = 0;
  Status stopping_failure;  // the failure of a file-system call that stopped the batch
  int converted = 0;        // text files converted
  int copied = 0;           // other listed files copied
  int skipped = 0;          // files of types the table leaves out, or whose names did not convert
  int replaced = 0;  // of the files converted or copied, those written over one already there
  int failures = 0;  // failed calls, each reported to the host as it happened
  EncodingTally encodings;  // what the converted files were read as
  std::string mirror;  // the new folder of the dropped one; empty when its name did not convert
  // Filled when the batch stopped (result < 0): see DropOutcome.
  std::vector<CreatedEntry> created;
  std::string partial;
  bool partial_created = false;
};

// Mirrors the folder `folder_path` beside itself: every path below `parent_prefix` converted with
// ConvertName, folders created, text files converted, other listed files copied. A folder that
// cannot be listed or created, or a file that cannot be copied, is reported to the host and the
// batch goes on. Depth first, pre-order, entries in name order; each folder is listed whole
// before anything is created in it, what the walk made is never taken for a source, and links to
// folders are not followed.
FolderTreeResult ConvertFolderTree(const DropContext& context, const std::string& parent_prefix,
                                   const std::string& folder_path, std::string_view to,
                                   std::string_view from);

}  // namespace zandrel
