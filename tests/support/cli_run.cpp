/*
 * Runs the command line inside the test process, with scratch files standing in for its three
 * standard streams.
 */
#include "tests/support/cli_run.h"

#include <cstdio>

#include "cli/run_cli.h"
#include "tests/support/scratch_file.h"

namespace zandrel::testing {
namespace {

std::string Drain(std::FILE* f) {
  std::string text;
  std::rewind(f);
  // `c` is an int so that a byte 0xFF isn't taken for EOF.
  for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
  std::fclose(f);
  return text;
}

}  // namespace

CliRun RunCliInProcess(FileSystem& fs, const std::vector<std::string>& args,
                       std::string_view input) {
  std::vector<const char*> argv;
  // The pointers lead into `args`, which must stay unchanged until RunCli returns.
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::FILE* in = ScratchFile();
  if (!input.empty()) std::fwrite(input.data(), 1, input.size(), in);
  // Without this, reading would begin after the input.
  std::rewind(in);
  std::FILE* out = ScratchFile();
  std::FILE* err = ScratchFile();
  CliRun run;
  run.status = RunCli(static_cast<int>(argv.size()), argv.data(), fs, in, out, err);
  std::fclose(in);
  run.out = Drain(out);
  run.err = Drain(err);
  return run;
}

}  // namespace zandrel::testing
