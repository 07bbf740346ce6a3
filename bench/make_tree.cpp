// zandrel-bench-make: writes the synthetic inputs of the whole-tree benchmarks, the same bytes on
// every run.
//   zandrel-bench-make text FILE BYTES FROM LINES_PER_HIT
//   zandrel-bench-make line FILE BYTES FROM LINES_PER_HIT   (the same text as one line)
//   zandrel-bench-make tree ROOT FILES FOLDERS BYTES FROM
//   zandrel-bench-make project|small|variants ROOT FILES FOLDERS FROM
// project: a Visual C++-like tree (text sizes p50 8 KB, p90 31 KB, p99 110 KB, CR LF, some
// binaries of 1-8 MiB, FROM in 30 % of files and 20 % of names); small: the same with text of
// 0.5-2 KB and no large binaries; variants: text files only, each with mixed-case spellings of
// FROM.
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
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
      "       zandrel-bench-make tree ROOT FILES FOLDERS BYTES FROM\n"
      "       zandrel-bench-make project|small|variants ROOT FILES FOLDERS FROM\n",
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

// Creates ROOT and folders 1..folders-1, folder j > 0 in folder (j - 1) / kFanOut, one in 5 named
// with a form of FROM; their paths in `paths`.
bool MakeFolders(const std::string& root, std::size_t folders,
                 const std::vector<std::string>& forms, std::vector<std::string>& paths) {
  paths = {root};
  if (::mkdir(root.c_str(), 0755) != 0) {
    Fail(root);
    return false;
  }
  for (std::size_t j = 1; j < folders; ++j) {
    std::string path = paths[(j - 1) / kFanOut] + '/';
    if (j % kNameHitEvery == 1) path += forms[j % forms.size()] + '_';
    path += kFolderWords[j % kFolderWords.size()];
    path += std::to_string(j);
    if (::mkdir(path.c_str(), 0755) != 0) {
      Fail(path);
      return false;
    }
    paths.push_back(std::move(path));
  }
  return true;
}

// Writes the tree: folder 0 is ROOT, folder j > 0 lies in folder (j - 1) / kFanOut; file i lies in
// folder i % FOLDERS and has the type i % 10 gives: 0-7 text, 8 a listed binary type, 9 unlisted.
int MakeTree(const std::string& root, std::size_t files, std::size_t folders, std::size_t bytes,
             std::string_view from) {
  if (files == 0 || folders == 0) return Usage();
  const std::vector<std::string> forms = QuietCaseForms(from);
  std::vector<std::string> paths;
  if (!MakeFolders(root, folders, forms, paths)) return 1;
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

// The shape of a project tree.
struct Shape {
  bool small;     // text of 0.5-2 KB and no large binaries, else sizes as in real projects
  bool variants;  // every file text with mixed-case spellings of FROM in 1 line of 40
};

// Visual C++ project types of the default table, as often as they occur in such projects.
constexpr std::array<std::string_view, 16> kProjectTextTypes = {
    "cpp", "h",   "cpp", "h",   "cpp",    "h",   "c",   "hpp",
    "rc",  "rc2", "def", "txt", "vcproj", "sln", "dsp", "bat"};
constexpr std::array<std::string_view, 2> kLargeBinaryTypes = {"bmp", "jpg"};
constexpr std::size_t kLargeBinaryEvery = 1000;  // one file in 1000 is a binary of 1-8 MiB
constexpr int kProjectLinesPerHit = 40;

// Text sizes of real projects as (quantile, bytes), interpolated in log scale between the points.
constexpr std::array<std::pair<double, double>, 5> kTextSizeQuantiles = {
    {{0.0, 200}, {0.5, 8 << 10}, {0.9, 31 << 10}, {0.99, 110 << 10}, {1.0, 400 << 10}}};

std::size_t ProjectTextSize(BenchRandom& random) {
  const double u = static_cast<double>(random.Below(1 << 20)) / (1 << 20);
  std::size_t k = 1;
  while (k + 1 < kTextSizeQuantiles.size() && u >= kTextSizeQuantiles[k].first) ++k;
  const auto [u0, b0] = kTextSizeQuantiles[k - 1];
  const auto [u1, b1] = kTextSizeQuantiles[k];
  return static_cast<std::size_t>(b0 * std::pow(b1 / b0, (u - u0) / (u1 - u0)));
}

// Appends about `bytes` of source lines with CR LF line ends: one occurrence in 1 line of 40 (at
// least one in the file) when `hits`, else none.
void AppendCrLfText(std::string& out, std::size_t bytes, const std::vector<std::string>& forms,
                    bool hits, std::uint64_t seed) {
  const std::size_t lines = std::max<std::size_t>(1, bytes / (SourceLines::kLineBytes + 1));
  const int per_hit =
      hits ? static_cast<int>(std::min<std::size_t>(kProjectLinesPerHit, lines)) : 0;
  SourceLines source(forms, per_hit, seed);
  std::string lf;
  for (std::size_t i = 0; i < lines; ++i) source.Append(lf);
  for (char c : lf) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
}

// The value at quantile q of `sizes` (sorted here).
std::size_t Quantile(std::vector<std::size_t>& sizes, double q) {
  if (sizes.empty()) return 0;
  std::sort(sizes.begin(), sizes.end());
  return sizes[std::min(sizes.size() - 1, static_cast<std::size_t>(q * sizes.size()))];
}

// Writes a project tree of `files` files in `folders` folders: file i in folder i % folders, one
// name in 5 with a form of FROM; of the rest of the kinds, each file draws its own.
int MakeProject(const std::string& root, std::size_t files, std::size_t folders,
                std::string_view from, Shape shape) {
  if (files == 0 || folders == 0) return Usage();
  const std::vector<std::string> quiet = QuietCaseForms(from);
  std::vector<std::string> spellings = shape.variants ? MixedCaseForms(from) : quiet;
  if (spellings.empty()) spellings = quiet;
  std::vector<std::string> paths;
  if (!MakeFolders(root, folders, quiet, paths)) return 1;
  BenchRandom random(kSeed);
  std::size_t text = 0, holding = 0, binary = 0, large = 0, unlisted = 0, total = 0;
  std::vector<std::size_t> text_sizes;
  std::string name, contents;
  for (std::size_t i = 0; i < files; ++i) {
    const std::uint64_t draw = random.Below(100);
    const bool is_large = !shape.small && !shape.variants && i % kLargeBinaryEvery == 500;
    const bool is_binary = is_large || (!shape.variants && draw < 4);
    const bool is_unlisted = !is_binary && !shape.variants && draw >= 94;
    const std::size_t size = shape.small ? 512 + random.Below(1537)
                             : is_large  ? (1u << 20) + random.Below(7u << 20)
                             : is_binary ? (2u << 10) + random.Below(62u << 10)
                                         : ProjectTextSize(random);
    name = paths[i % folders] + '/';
    if (i % kNameHitEvery == 0) name += quiet[(i / kNameHitEvery) % quiet.size()];
    name += kFileWords[(i / 3) % kFileWords.size()];
    name += std::to_string(i);
    name += '.';
    contents.clear();
    if (is_binary) {
      name += is_large ? kLargeBinaryTypes[i % kLargeBinaryTypes.size()]
                       : kBinaryTypes[i % kBinaryTypes.size()];
      AppendRandomBytes(random, size, contents);
      ++binary;
      large += is_large ? 1 : 0;
    } else if (is_unlisted) {
      // Copied as they are under --unlisted copy: no FROM inside.
      const std::string_view type = kUnlistedTypes[i % kUnlistedTypes.size()];
      name += type;
      if (type == "png" || type == "dat") {
        AppendRandomBytes(random, size, contents);
      } else {
        AppendCrLfText(contents, size, quiet, false, random.Next());
      }
      ++unlisted;
    } else {
      // One text file in 3 holds FROM: 30 % of all files.
      const bool hits = shape.variants || random.Below(3) == 0;
      name += kProjectTextTypes[random.Below(kProjectTextTypes.size())];
      AppendCrLfText(contents, size, spellings, hits, random.Next());
      ++text;
      holding += hits ? 1 : 0;
      text_sizes.push_back(contents.size());
    }
    if (!WriteNewFile(name, contents)) return Fail(name);
    total += contents.size();
  }
  const std::size_t p50 = Quantile(text_sizes, 0.5), p90 = Quantile(text_sizes, 0.9),
                    p99 = Quantile(text_sizes, 0.99);
  std::printf(
      "%zu files (%zu text, %zu holding %.*s, %zu listed binary of which %zu of 1-8 MiB, %zu "
      "unlisted) in %zu folders, %zu bytes; text p50 %zu, p90 %zu, p99 %zu bytes\n",
      files, text, holding, static_cast<int>(from.size()), from.data(), binary, large, unlisted,
      folders, total, p50, p90, p99);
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
    if (!zandrel::WriteSourceFile(argv[2], a, argv[4], static_cast<int>(b), zandrel::kSeed, ends)) {
      return zandrel::Fail(argv[2]);
    }
    return 0;
  }
  if (args.size() == 6 && args[0] == "tree" && zandrel::ParseCount(argv[3], a) &&
      zandrel::ParseCount(argv[4], b) && zandrel::ParseCount(argv[5], c)) {
    return zandrel::MakeTree(argv[2], a, b, c, argv[6]);
  }
  if (args.size() == 5 && (args[0] == "project" || args[0] == "small" || args[0] == "variants") &&
      zandrel::ParseCount(argv[3], a) && zandrel::ParseCount(argv[4], b)) {
    return zandrel::MakeProject(argv[2], a, b, argv[5],
                                {.small = args[0] == "small", .variants = args[0] == "variants"});
  }
  return zandrel::Usage();
}
