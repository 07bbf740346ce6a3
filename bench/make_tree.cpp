// zandrel-bench-make: writes the synthetic inputs of the whole-tree benchmarks, the same bytes on
// every run.
//   zandrel-bench-make text FILE BYTES FROM LINES_PER_HIT
//   zandrel-bench-make line FILE BYTES FROM LINES_PER_HIT   (the same text as one line)
//   zandrel-bench-make tree ROOT FILES FOLDERS BYTES FROM
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bench/synthetic_source.h"

namespace zandrel {
namespace {

constexpr std::uint64_t kSeed = 20240611;
constexpr int kLinesPerHit = 50;     // one line in 50 holds `from`
constexpr std::size_t kFanOut = 10;  // subfolders per folder
constexpr int kNameHitEvery = 5;     // one name in 5 holds `from`

constexpr std::array<std::string_view, 8> kTextTypes = {"cpp", "h",   "rc",  "txt",
                                                        "c",   "hpp", "rc2", "def"};
constexpr std::array<std::string_view, 3> kBinaryTypes = {"ico", "bmp", "jpg"};
constexpr std::array<std::string_view, 4> kUnlistedTypes = {"png", "md", "xml", "dat"};
constexpr std::array<std::string_view, 8> kFolderWords = {"src",   "res",   "include", "lib",
                                                          "tools", "tests", "core",    "docs"};
constexpr std::array<std::string_view, 8> kFileWords = {"main", "view",   "doc",    "dialog",
                                                        "util", "parser", "record", "frame"};

int Usage() {
  std::fputs(
      "usage: zandrel-bench-make text|line FILE BYTES FROM LINES_PER_HIT\n"
      "       zandrel-bench-make tree ROOT FILES FOLDERS BYTES FROM\n",
      stderr);
  return 2;
}

bool ParseCount(const char* text, std::size_t& value) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long v = std::strtoull(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0') return false;
  value = static_cast<std::size_t>(v);
  return true;
}

int Fail(const std::string& what) {
  std::fprintf(stderr, "zandrel-bench-make: %s: %s\n", what.c_str(), std::strerror(errno));
  return 1;
}

// Writes the tree: folder 0 is ROOT, folder j > 0 lies in folder (j - 1) / kFanOut; file i lies in
// folder i % FOLDERS and has the type i % 10 gives: 0-7 text, 8 a listed binary type, 9 unlisted.
int MakeTree(const std::string& root, std::size_t files, std::size_t folders, std::size_t bytes,
             std::string_view from) {
  if (files == 0 || folders == 0) return Usage();
  const std::vector<std::string> forms = QuietCaseForms(from);
  std::vector<std::string> paths = {root};
  if (::mkdir(root.c_str(), 0755) != 0) return Fail(root);
  for (std::size_t j = 1; j < folders; ++j) {
    std::string path = paths[(j - 1) / kFanOut] + '/';
    if (j % kNameHitEvery == 1) path += forms[j % forms.size()] + '_';
    path += kFolderWords[j % kFolderWords.size()];
    path += std::to_string(j);
    if (::mkdir(path.c_str(), 0755) != 0) return Fail(path);
    paths.push_back(std::move(path));
  }
  BenchRandom random(kSeed);
  SourceLines lines(from, kLinesPerHit, kSeed);
  const std::size_t mean = bytes / files;
  std::size_t counts[3] = {0, 0, 0}, total = 0;
  std::string name, contents;
  for (std::size_t i = 0; i < files; ++i) {
    const std::size_t kind = i % 10 < 8 ? 0 : i % 10 - 7;
    const std::size_t turn = i / 10;
    name = paths[i % folders] + '/';
    if (i % kNameHitEvery == 0) name += forms[turn % forms.size()];
    name += kFileWords[turn % kFileWords.size()];
    name += std::to_string(i);
    name += '.';
    name += kind == 0   ? kTextTypes[turn % kTextTypes.size()]
            : kind == 1 ? kBinaryTypes[turn % kBinaryTypes.size()]
                        : kUnlistedTypes[turn % kUnlistedTypes.size()];
    // Sizes spread evenly from a quarter of the mean to 1.75 times it.
    const std::size_t size = mean / 4 + random.Below(mean * 3 / 2 + 1);
    contents.clear();
    if (kind == 1) {
      AppendRandomBytes(random, size, contents);
    } else {
      lines.AppendBytes(contents, size);
    }
    if (!WriteNewFile(name, contents)) return Fail(name);
    ++counts[kind];
    total += contents.size();
  }
  std::printf("%zu files (%zu text, %zu listed binary, %zu unlisted) in %zu folders, %zu bytes\n",
              files, counts[0], counts[1], counts[2], folders, total);
  return 0;
}

}  // namespace
}  // namespace zandrel

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  std::size_t a = 0, b = 0, c = 0;
  if (args.size() == 5 && (args[0] == "text" || args[0] == "line") &&
      zandrel::ParseCount(argv[3], a) && zandrel::ParseCount(argv[5], b)) {
    const zandrel::LineEnds ends =
        args[0] == "line" ? zandrel::LineEnds::kOneLine : zandrel::LineEnds::kEach;
    if (!zandrel::WriteSourceFile(argv[2], a, argv[4], static_cast<int>(b), zandrel::kSeed,
                                  ends)) {
      return zandrel::Fail(argv[2]);
    }
    return 0;
  }
  if (args.size() == 6 && args[0] == "tree" && zandrel::ParseCount(argv[3], a) &&
      zandrel::ParseCount(argv[4], b) && zandrel::ParseCount(argv[5], c)) {
    return zandrel::MakeTree(argv[2], a, b, c, argv[6]);
  }
  return zandrel::Usage();
}
