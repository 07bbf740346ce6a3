// Runs representative drops once for every file-system call they make, with exactly that call
// failing, and checks that nothing is lost, nothing is written onto a source, and the log ends as
// a drop may end.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <unordered_set>

#include "cli/cli_host.h"
#include "cli/run_cli.h"
#include "drop/messages.h"
#include "platform/default_platform.h"
#include "platform/testing/faulty_file_system.h"
#include "tests/support/scratch_file.h"
#include "tests/support/temp_dir.h"

namespace zandrel {
namespace {

using testing::Exists;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

const std::map<std::string, std::string> kSources = {
    {"a.cpp", "// FooApp\nint Foo;\nFOO foo\n"},
    {"b.ico", std::string("\0\0\1\0Foo", 7)},
    {"c.md", "Foo"},
    {"FooApp/FooApp.cpp", "#include \"FooApp.h\"\r\nFooApp::FooApp() {}\r\n"},
    {"FooApp/FooApp.h", "class FooApp;\n"},
    {"FooApp/res/FooApp.ico", std::string("\0\0\1\0", 4)},
    {"FooApp/sub/notes.txt", "foo FOO\n"},
    {"FooApp/ReadMe.md", "Foo"},
};

struct Outcome {
  std::string log;
  std::string err;
  std::optional<FsOp> failed_op;  // the operation of the failing call
  int status = -1;
  long calls = 0;
  bool wrote_onto_source = false;
  std::map<std::string, std::string> outputs;  // relative path -> bytes, for every new file
};

// The identity of every source file, to catch a write opened onto one of them.
std::unordered_set<FileId, FileIdHash> SourceIds(FileSystem& fs, const TempDir& dir) {
  std::unordered_set<FileId, FileIdHash> ids;
  for (const auto& [name, bytes] : kSources) {
    if (const std::optional<PathInfo> info = fs.Query(dir / name)) ids.insert(info->id);
  }
  return ids;
}

Outcome RunDrop(const std::vector<std::string>& items, long fail_call) {
  TempDir dir;
  for (const auto& [name, bytes] : kSources) WriteFile(dir / name, bytes);
  const std::unique_ptr<FileSystem> system = DefaultFileSystem();
  const auto ids = SourceIds(*system, dir);
  EXPECT_EQ(ids.size(), kSources.size());
  FaultyFileSystem fs(*system);
  fs.FailCall(fail_call);
  Outcome outcome;
  fs.SetHook([&](long index, FsOp op, const std::string& path) {
    if (index == fail_call) outcome.failed_op = op;
    if (op != FsOp::kOpenWrite) return;
    if (const std::optional<PathInfo> info = system->Query(path); info && ids.count(info->id)) {
      outcome.wrote_onto_source = true;
    }
  });
  // The whole of zandrel-cli runs over the faulty file system; its log and status are read back.
  // One file at a time, so that the calls come in one order and each is numbered the same.
  WriteFile(dir / "defaults.ini", "");  // no table: the built-in one
  std::vector<std::string> args = {"zandrel-cli",        "--from",  "Foo",    "--to", "Bar",
                                   "--answer",           "convert", "--jobs", "1",    "--settings",
                                   dir / "defaults.ini", "--"};
  for (const std::string& item : items) args.push_back(dir / item);
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::FILE* out = testing::ScratchFile();
  std::FILE* err = testing::ScratchFile();
  outcome.status = RunCli(static_cast<int>(argv.size()), argv.data(), fs, stdin, out, err);
  std::rewind(out);
  for (int c; (c = std::fgetc(out)) != EOF;) outcome.log += static_cast<char>(c);
  std::rewind(err);
  for (int c; (c = std::fgetc(err)) != EOF;) outcome.err += static_cast<char>(c);
  std::fclose(out);
  std::fclose(err);
  outcome.calls = fs.calls();
  for (const auto& [name, bytes] : kSources) {
    EXPECT_EQ(ReadFile(dir / name), bytes) << name << " changed";
  }
  for (const char* name : {"$a.cpp", "$b.ico", "$c.md", "BarApp/BarApp.cpp", "BarApp/BarApp.h",
                           "BarApp/res/BarApp.ico", "BarApp/sub/notes.txt"}) {
    if (Exists(dir / name)) outcome.outputs[name] = ReadFile(dir / name);
  }
  return outcome;
}

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

void Sweep(const std::vector<std::string>& items) {
  const Outcome clean = RunDrop(items, -1);
  ASSERT_EQ(clean.status, 0) << clean.log;
  ASSERT_GT(clean.calls, 5);
  for (long k = 0; k < clean.calls; ++k) {
    SCOPED_TRACE("failing call " + std::to_string(k));
    const Outcome faulty = RunDrop(items, k);
    EXPECT_FALSE(faulty.wrote_onto_source);
    EXPECT_LE(faulty.calls, clean.calls + 2);
    const std::string done = WithUnixLineEnds(drop_text::kClosingDone);
    bool closed = false;
    for (std::string_view end : {drop_text::kClosingDone, drop_text::kClosingAbandoned,
                                 drop_text::kFolderRefusedLine, drop_text::kFolderCancelledLine}) {
      closed = closed || EndsWith(faulty.log, WithUnixLineEnds(end));
    }
    // A failed query of a dropped path stops the run before anything is done.
    const bool not_started =
        faulty.log.empty() && faulty.err.find("zandrel-cli: cannot find ") != std::string::npos;
    EXPECT_TRUE(closed || not_started) << faulty.log;
    // Every failed read, write, copy, listing or folder creation is reported with its reason,
    // and a drop with a reported failure does not exit 0.
    const std::string reported_line = "zandrel-cli: cannot ";
    const bool reported = faulty.err.find(reported_line) != std::string::npos;
    ASSERT_TRUE(faulty.failed_op.has_value());
    static const std::set<FsOp> kReported = {FsOp::kOpenRead, FsOp::kRead,        FsOp::kOpenWrite,
                                             FsOp::kWrite,    FsOp::kClose,       FsOp::kCopy,
                                             FsOp::kList,     FsOp::kCreateFolder};
    if (kReported.count(*faulty.failed_op)) {
      EXPECT_NE(faulty.err.find(InjectedReason()), std::string::npos)
          << FsOpName(*faulty.failed_op) << "\n"
          << faulty.err;
    }
    EXPECT_EQ(faulty.status, EndsWith(faulty.log, done) && !reported ? 0 : 1) << faulty.log;
    // A file the log reports converted holds exactly what a run without faults writes; so does
    // every converted file of a mirror that the log reports done.
    for (const auto& [name, bytes] : faulty.outputs) {
      const bool reported =
          (name == "$a.cpp" && faulty.log.find("個変換しました") != std::string::npos) ||
          (name.rfind("BarApp/", 0) == 0 && name.find(".ico") == std::string::npos &&
           faulty.log.find("個のファイル") != std::string::npos);
      if (reported) {
        EXPECT_EQ(bytes, clean.outputs.at(name)) << name;
      }
    }
  }
}

TEST(FaultSweep, SingleFileDrop) { Sweep({"a.cpp", "b.ico", "c.md"}); }

TEST(FaultSweep, FolderDrop) { Sweep({"FooApp"}); }

}  // namespace
}  // namespace zandrel
