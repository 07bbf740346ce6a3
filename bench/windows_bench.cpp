// zandrel-bench-win: the Windows figures of the pass and of one large file, for
// scripts/bench-windows. Prints one "name value unit" line per figure; each is the best of its
// runs. Usage: zandrel-bench-win FOLDER (where the large file is made and removed).
#include <windows.h>
#undef CopyFile

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/synthetic_source.h"
#include "engine/convert_file.h"
#include "engine/substitute_text.h"
#include "platform/testing/scripted_dialogs.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_file_system.h"

namespace zandrel {
namespace {

constexpr int kRuns = 5;
constexpr int kLinesPerHit = 200;
// The shift gives 64 * 1,048,576 = 67,108,864 bytes; the file size below comes to 268,435,456 in
// the same way.
constexpr std::size_t kTextBytes = 64u << 20;
constexpr std::size_t kFileBytes = 256u << 20;

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// Returns the fewest seconds of `runs` calls, or -1 as soon as one call returns false. No elapsed
// time is negative, so a caller tells failure by testing for a value below 0.
template <typename F>
double Best(int runs, F&& run) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    if (!run()) return -1;
    best = std::min(best, Seconds(std::chrono::steady_clock::now() - start));
  }
  return best;
}

int Main(const std::string& folder) {
  std::string text;
  SourceLines("MyApp", kLinesPerHit, 1).AppendBytes(text, kTextBytes);
  std::vector<std::string_view> lines;
  // Each view points into `text`, so `text` must not change while `lines` is in use. substr cuts
  // the last view short if the text ends within a line.
  for (std::size_t pos = 0; pos < text.size(); pos += SourceLines::kLineBytes) {
    lines.push_back(std::string_view(text).substr(pos, SourceLines::kLineBytes));
  }
  ScriptedDialogs dialogs;
  const PassContext context{dialogs};
  Pattern pattern("NewTool", "MyApp");
  std::string out;
  const double pass = Best(kRuns, [&] {
    // The state and the counter start afresh in each run, so no run profits from what an earlier
    // one left; only `out` is shared, and it is cleared for each line.
    VariantState variants;
    int steps = 0;
    for (std::string_view line : lines) {
      out.clear();
      if (SubstituteText(pattern, line, variants, steps, context, out) != PassResult::kDone) {
        return false;
      }
    }
    // A run that leaves `steps` at zero counts as failed, so no figure is printed for it.
    return steps > 0;
  });
  if (pass < 0) return 1;
  // Decimal units: 67,108,864 bytes in 0.05 s print as 1.342 GB/s.
  std::printf("pass_per_line %.3f GB/s\n", text.size() / pass / 1e9);
  std::string copy(text.size(), '\0');
  const double copied = Best(kRuns, [&] {
    std::memcpy(copy.data(), text.data(), text.size());
    // Reading one byte back gives the run its result, which is true after the copy.
    return copy[12345] == text[12345];
  });
  std::printf("memcpy_reference %.3f GB/s\n", text.size() / copied / 1e9);

  // The large file, made through the wide calls in pieces.
  const unsigned code_page = SystemCodePage();
  const std::string path = folder + "\\large.cpp", output = folder + "\\$large.cpp";
  // A path the code page cannot turn into wide text becomes an empty name, which CreateFileW
  // refuses, so the handle test below covers this case too.
  const std::wstring wide = WideOf(path, code_page).value_or(L"");
  HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  SourceLines source("MyApp", kLinesPerHit, 2);
  for (std::size_t written = 0; written < kFileBytes;) {
    std::string piece;
    source.AppendBytes(piece, 1 << 20);
    DWORD n = 0;
    if (!::WriteFile(file, piece.data(), static_cast<DWORD>(piece.size()), &n, nullptr)) return 1;
    // Progress is counted by what WriteFile reports as written, not by the size of the piece.
    written += n;
  }
  ::CloseHandle(file);
  Win32FileSystem fs(code_page, nullptr);
  const EngineContext engine{fs, dialogs};
  const std::wstring wide_output = WideOf(output, code_page).value_or(L"");
  const double converted = Best(3, [&] {
    ::DeleteFileW(wide_output.c_str());
    // The output is deleted ahead of each conversion, within the timed run, so that no run finds
    // the file of the one before.
    return ConvertFileContents(engine, path, "NewTool", "MyApp").result > 0;
  });
  ::DeleteFileW(wide_output.c_str());
  ::DeleteFileW(wide.c_str());
  // Tested only after both deletions, so a failed conversion goes through them as well.
  if (converted < 0) return 1;
  std::printf("file_256MiB %.0f MB/s\n", kFileBytes / converted / 1e6);
  return 0;
}

}  // namespace
}  // namespace zandrel

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: zandrel-bench-win FOLDER\n", stderr);
    return 2;
  }
  return zandrel::Main(argv[1]);
}
