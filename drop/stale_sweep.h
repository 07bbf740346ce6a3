#pragma once

#include <set>
#include <string>

#include "drop/drop_events.h"
#include "platform/file_system.h"

namespace zandrel {

// Removes the stale temporaries (FileSystem::RemoveStaleTemporaries) of each folder a drop
// writes into, once per folder, before its first output there, and tells the host how many.
class StaleSweep {
 public:
  StaleSweep(FileSystem& fs, DropEvents& host) : fs_(fs), host_(host) {}
  // Called before an output is made in `folder`; sweeps it the first time only.
  void Before(const std::string& folder);

 private:
  FileSystem& fs_;
  DropEvents& host_;
  std::set<std::string> swept_;
};

}  // namespace zandrel
