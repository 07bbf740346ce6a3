// zandrel-bench-convert FILE FROM TO: converts FILE into "$" + its name with ConvertFileContents
// and nothing else, so that the peak memory of this process is the conversion's. Exit status 0
// when occurrences were converted.
#include <cstdio>

#include "engine/convert_file.h"
#include "platform/posix/posix_file_system.h"
#include "platform/testing/scripted_dialogs.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: zandrel-bench-convert FILE FROM TO\n", stderr);
    return 2;
  }
  zandrel::PosixFileSystem fs;
  zandrel::ScriptedDialogs dialogs;
  const zandrel::ConvertResult r =
      zandrel::ConvertFileContents({fs, dialogs}, argv[1], argv[3], argv[2]);
  if (!r.failure.ok()) std::fprintf(stderr, "%s\n", r.failure.ToString().c_str());
  const int steps = r.result;
  std::printf("%d\n", steps);
  return steps > 0 ? 0 : 1;
}
