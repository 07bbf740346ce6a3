#pragma once

namespace zandrel {

// Whether a folder batch goes on after a step of its walk, or how it ends there: kStopped (a
// cancel, a stop, a failed output, or an existing mirror the user keeps) and kRefused (a text file
// would be written onto its source, or the mirror would be the dropped folder or no folder).
enum class WalkFlow { kGoOn, kStopped, kRefused };

// FolderTreeResult::result of a batch that ended with `flow`: -1 stopped, -2 refused.
constexpr int StoppedResult(WalkFlow flow) { return flow == WalkFlow::kRefused ? -2 : -1; }

// The flow after a file's conversion whose signed result is `result` (-2 onto its source, -1
// stopped, else converted).
constexpr WalkFlow FlowOfConversion(int result) {
  return result == -2 ? WalkFlow::kRefused : result < 0 ? WalkFlow::kStopped : WalkFlow::kGoOn;
}

}  // namespace zandrel
