// Throughput of the substitution pass: SubstituteText line by line, ConvertStream over text in
// memory, and ConvertFileContents on a large file in the page cache; the same text as UTF-16LE
// through SubstituteUtf16 and ConvertUtf16Stream (rates in bytes of input).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/synthetic_source.h"
#include "engine/convert_file.h"
#include "engine/convert_stream.h"
#include "engine/convert_utf16_stream.h"
#include "engine/substitute_text.h"
#include "engine/substitute_utf16.h"
#include "platform/posix/posix_file_system.h"
#include "platform/testing/memory_file_system.h"
#include "platform/testing/scripted_dialogs.h"
#include "platform/text_encoding.h"

namespace zandrel {
namespace {

constexpr std::uint64_t kSeed = 20240611;
constexpr std::size_t kTextBytes = 8 << 20;     // more than a core's own caches hold
constexpr std::size_t kFileBytes = 256u << 20;  // the ConvertFileContents input
constexpr int kLinesPerHit = 200;

// One kind of input text and the names converted in it.
struct TextCase {
  const char* name;
  std::string_view from, to;
  int lines_per_hit;  // 0: `from` occurs nowhere
};

constexpr TextCase kCases[] = {
    {"case_forms", "MyApp", "NewTool", kLinesPerHit},
    {"letterless", "2023", "2024", kLinesPerHit},
    {"no_occurrence", "MyApp", "NewTool", 0},
};

// The text of `c`, made once per process.
const std::string& CaseText(const TextCase& c) {
  static std::map<std::string_view, std::string> texts;
  std::string& text = texts[c.name];
  if (text.empty()) {
    text.reserve(kTextBytes + SourceLines::kLineBytes);
    SourceLines(c.from, c.lines_per_hit, kSeed).AppendBytes(text, kTextBytes);
  }
  return text;
}

// The text of `c` as UTF-16LE after its byte-order mark (the text is ASCII: one unit a byte).
const std::string& CaseTextUtf16(const TextCase& c) {
  static std::map<std::string_view, std::string> texts;
  std::string& bytes = texts[c.name];
  if (bytes.empty()) {
    const std::string& text = CaseText(c);
    bytes.reserve(2 * text.size() + 2);
    bytes += "\xFF\xFE";
    for (char byte : text) {
      bytes += byte;
      bytes += '\0';
    }
  }
  return bytes;
}

// How many occurrences the pass should find in `text`.
std::size_t ExpectedHits(const TextCase& c, const std::string& text) {
  const std::size_t lines = text.size() / SourceLines::kLineBytes;
  if (c.lines_per_hit == 0) return 0;
  return lines / c.lines_per_hit + (lines % c.lines_per_hit > c.lines_per_hit / 2u ? 1 : 0);
}

void BM_SubstituteTextLines(benchmark::State& state, const TextCase& c) {
  const std::string& text = CaseText(c);
  std::vector<std::string_view> lines;
  for (std::size_t pos = 0; pos < text.size(); pos += SourceLines::kLineBytes) {
    lines.push_back(std::string_view(text).substr(pos, SourceLines::kLineBytes));
  }
  ScriptedDialogs dialogs;  // nothing is asked: every occurrence has a quiet case form
  const PassContext context{dialogs};
  Pattern pattern(c.to, c.from);
  std::string out;
  out.reserve(4 * SourceLines::kLineBytes);
  int steps = 0;
  for (auto _ : state) {
    VariantState variants;
    steps = 0;
    for (std::string_view line : lines) {
      out.clear();
      if (SubstituteText(pattern, line, variants, steps, context, out) != PassResult::kDone) {
        state.SkipWithError("the pass stopped");
        return;
      }
      benchmark::DoNotOptimize(out.data());
    }
  }
  if (static_cast<std::size_t>(steps) != ExpectedHits(c, text) || !dialogs.questions.empty()) {
    state.SkipWithError("the pass found other occurrences than those made");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["hits"] = steps;
}

// Runs `convert(in, out, steps)` once per iteration, from a file of `text` in memory into a sink
// that only counts what reaches it (steps reset first); the bytes the last run wrote, or nullopt,
// the state told, when a run stopped.
template <typename Convert>
std::optional<std::uint64_t> ConvertInMemory(benchmark::State& state, const std::string& text,
                                             int& steps, Convert convert) {
  MemoryFileSystem files({}, {.keep_written = false});
  files.Put("/in", text);
  for (auto _ : state) {
    steps = 0;
    auto in = files.OpenRead("/in");
    auto out = files.OpenWrite("/out", 0644);
    if (!in || !out || convert(**in, **out, steps) != StreamResult::kDone ||
        !(*out)->Close().ok()) {
      state.SkipWithError("the conversion stopped");
      return std::nullopt;
    }
  }
  return files.Query("/out")->size;
}

void BM_ConvertStreamInMemory(benchmark::State& state, const TextCase& c) {
  const std::string& text = CaseText(c);
  ScriptedDialogs dialogs;
  const PassContext context{dialogs};
  Pattern pattern(c.to, c.from);
  int steps = 0;
  const std::optional<std::uint64_t> written =
      ConvertInMemory(state, text, steps, [&](InputFile& in, OutputFile& out, int& count) {
        return ConvertStream(in, out, pattern, context, count).result;
      });
  if (!written) return;
  const std::size_t hits = ExpectedHits(c, text);
  if (static_cast<std::size_t>(steps) != hits ||
      *written != text.size() + hits * c.to.size() - hits * c.from.size()) {
    state.SkipWithError("the conversion found other occurrences than those made");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["hits"] = steps;
}

void BM_SubstituteUtf16Lines(benchmark::State& state, const TextCase& c) {
  const std::string& bytes = CaseTextUtf16(c);
  const std::u16string units = [&] {
    std::u16string u((bytes.size() - 2) / 2, u'\0');
    std::memcpy(u.data(), bytes.data() + 2, 2 * u.size());
    return u;
  }();
  std::vector<std::u16string_view> lines;
  for (std::size_t pos = 0; pos < units.size(); pos += SourceLines::kLineBytes) {
    lines.push_back(std::u16string_view(units).substr(pos, SourceLines::kLineBytes));
  }
  ScriptedDialogs dialogs;
  const PassContext context{dialogs};
  const StatusOr<Utf16Pattern> pattern =
      MakeUtf16Pattern(c.to, c.from, CodePage::kUtf8, ByteOrder::kLittle);
  if (!pattern) {
    state.SkipWithError("no UTF-16 pattern");
    return;
  }
  std::u16string out;
  out.reserve(4 * SourceLines::kLineBytes);
  int steps = 0;
  for (auto _ : state) {
    VariantState variants;
    steps = 0;
    for (std::u16string_view line : lines) {
      out.clear();
      if (SubstituteUtf16(*pattern, line, variants, steps, context, out) != PassResult::kDone) {
        state.SkipWithError("the pass stopped");
        return;
      }
      benchmark::DoNotOptimize(out.data());
    }
  }
  if (static_cast<std::size_t>(steps) != ExpectedHits(c, CaseText(c)) ||
      !dialogs.questions.empty()) {
    state.SkipWithError("the pass found other occurrences than those made");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 2 * units.size()));
  state.counters["hits"] = steps;
}

void BM_ConvertUtf16StreamInMemory(benchmark::State& state, const TextCase& c) {
  const std::string& bytes = CaseTextUtf16(c);
  ScriptedDialogs dialogs;
  const PassContext context{dialogs};
  const StatusOr<Utf16Pattern> pattern =
      MakeUtf16Pattern(c.to, c.from, CodePage::kUtf8, ByteOrder::kLittle);
  if (!pattern) {
    state.SkipWithError("no UTF-16 pattern");
    return;
  }
  int steps = 0;
  const std::optional<std::uint64_t> written =
      ConvertInMemory(state, bytes, steps, [&](InputFile& in, OutputFile& out, int& count) {
        return ConvertUtf16Stream(in, out, *pattern, context, count).result;
      });
  if (!written) return;
  const std::size_t hits = ExpectedHits(c, CaseText(c));
  if (static_cast<std::size_t>(steps) != hits ||
      *written != bytes.size() + 2 * (hits * c.to.size() - hits * c.from.size())) {
    state.SkipWithError("the conversion found other occurrences than those made");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  state.counters["hits"] = steps;
}

// Japanese-heavy text in Shift-JIS: lines of two-byte characters (a quarter of them with an ASCII
// letter or a lead byte for their second byte), digits and punctuation, one line in
// kLinesPerHit holding FROM in one of its quiet case forms. No other bytes can spell FROM, even
// read byte by byte, so the same occurrences are found with and without lead bytes.
const std::string& JapaneseText() {
  static const std::string text = [] {
    // ア イ ウ エ オ (second bytes A C E G I), ギ ケ ノ パ (M P m p), プ ヴ (v, 0x94), ＝ ー (lead
    // bytes), 日本語漢字 and kana.
    const std::string_view characters[] = {
        "\x83\x41", "\x83\x43", "\x83\x45", "\x83\x47", "\x83\x49", "\x83\x76", "\x83\x94",
        "\x81\x81", "\x81\x5B", "\x93\xFA", "\x96\x7B", "\x8C\xEA", "\x8A\xBF", "\x8E\x9A",
        "\x95\xB6", "\x8F\x91", "\x95\xCF", "\x8A\xB7", "\x83\x74", "\x83\x40", "\x82\xA0",
        "\x82\xA2", "\x82\xA4", "\x82\xA8", "\x83\x4D", "\x83\x50", "\x83\x6D", "\x83\x70",
        "\x82\xB3", "\x82\xB5", "\x82\xB7", "\x82\xB9"};
    const std::string_view singles[] = {" ", "0", "1", "(", ")", ";", "=", ",", ".", "_"};
    const std::string_view forms[] = {"MyApp", "myapp", "MYAPP"};
    BenchRandom random(kSeed);
    std::string out;
    out.reserve(kTextBytes + SourceLines::kLineBytes);
    for (std::size_t line = 0; out.size() < kTextBytes; ++line) {
      const std::size_t start = out.size();
      if (line % kLinesPerHit == kLinesPerHit / 2) {
        out += ' ';
        out += forms[line / kLinesPerHit % 3];
        out += ' ';
      }
      while (out.size() - start < SourceLines::kLineBytes - 2) {
        if (random.Below(4) == 0) {
          out += singles[random.Below(std::size(singles))];
        } else {
          out += characters[random.Below(std::size(characters))];
        }
      }
      out += '\n';
    }
    return out;
  }();
  return text;
}

// ConvertStream over the Japanese text with the lead bytes of `code_page` (code page 932), or none
// (1252): what keeping to characters costs.
void BM_JapaneseStream(benchmark::State& state, CodePage code_page) {
  const std::string& text = JapaneseText();
  ScriptedDialogs dialogs;
  const PassContext context{dialogs};
  const std::string_view from = "MyApp", to = "NewTool";
  const Pattern pattern(to, from, code_page);
  int steps = 0;
  const std::optional<std::uint64_t> written =
      ConvertInMemory(state, text, steps, [&](InputFile& in, OutputFile& out, int& count) {
        return ConvertStream(in, out, pattern, context, count).result;
      });
  if (!written) return;
  const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  const std::size_t hits = (lines + kLinesPerHit - 1 - kLinesPerHit / 2) / kLinesPerHit;
  if (static_cast<std::size_t>(steps) != hits || !dialogs.questions.empty() ||
      *written != text.size() + hits * (to.size() - from.size())) {
    state.SkipWithError("the conversion found other occurrences than those made");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["hits"] = steps;
}

// The Japanese text in UTF-8.
const std::string& JapaneseUtf8Text() {
  static const std::string text = EncodeUtf8(DecodeShiftJis(JapaneseText()).value()).value();
  return text;
}

// ConvertStream over the Japanese text in UTF-8, the pattern in UTF-8.
void BM_JapaneseUtf8Stream(benchmark::State& state) {
  const std::string& text = JapaneseUtf8Text();
  ScriptedDialogs dialogs;
  const PassContext context{dialogs};
  const Pattern pattern("NewTool", "MyApp", CodePage::kUtf8);
  int steps = 0;
  if (!ConvertInMemory(state, text, steps, [&](InputFile& in, OutputFile& out, int& count) {
        return ConvertStream(in, out, pattern, context, count).result;
      })) {
    return;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["hits"] = steps;
}

// A whole file in memory through ConvertFileContents, its encoding decided from all of its bytes
// first, on a UTF-8 system: what the decision costs beside the stream over the same text.
void BM_ConvertFileInMemory(benchmark::State& state, const std::string* (*text_of)()) {
  const std::string& text = *text_of();
  MemoryFileSystem files({}, {.keep_written = false});
  files.Put("/p/in.cpp", text);
  ScriptedDialogs dialogs;
  const EngineContext context{files, dialogs};
  int steps = 0;
  for (auto _ : state) {
    const ConvertResult r = ConvertFileContents(context, "/p/in.cpp", "NewTool", "MyApp");
    if (r.result <= 0 || !r.failure.ok()) {
      state.SkipWithError("the conversion failed");
      return;
    }
    steps = r.result;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["hits"] = steps;
}

// The reference: copying the same text, the least any conversion must do.
void BM_CopyReference(benchmark::State& state) {
  const std::string& text = CaseText(kCases[0]);
  std::string copy(text.size(), '\0');
  for (auto _ : state) {
    std::memcpy(copy.data(), text.data(), text.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The large input file, made on first use in a folder of its own and removed at exit.
class LargeFile {
 public:
  static LargeFile& Get() {
    static LargeFile file;
    return file;
  }
  static void RemoveIfMade() {
    if (made_) Get().Remove();
  }

  bool ok() const { return ok_; }
  const std::string& path() const { return path_; }
  const std::string& output_path() const { return output_path_; }

 private:
  LargeFile() {
    made_ = true;
    const char* tmp = std::getenv("TMPDIR");
    std::string folder =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/zandrel-bench.XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr) return;
    folder_ = folder;
    path_ = folder + "/large.cpp";
    output_path_ = folder + "/$large.cpp";
    ok_ = WriteSourceFile(path_, kFileBytes, kCases[0].from, kLinesPerHit, kSeed);
  }
  void Remove() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }

  static inline bool made_ = false;
  std::string folder_, path_, output_path_;
  bool ok_ = false;
};

void BM_ConvertFileContents(benchmark::State& state) {
  const LargeFile& file = LargeFile::Get();
  if (!file.ok()) {
    state.SkipWithError("the input file could not be made");
    return;
  }
  PosixFileSystem fs;
  ScriptedDialogs dialogs;
  const EngineContext context{fs, dialogs};
  const TextCase& c = kCases[0];
  std::size_t bytes = 0;
  int steps = 0;
  for (auto _ : state) {
    // A real run writes a new file: the output of the last iteration goes first, untimed.
    state.PauseTiming();
    ::unlink(file.output_path().c_str());
    state.ResumeTiming();
    steps = ConvertFileContents(context, file.path(), c.to, c.from).result;
    if (steps <= 0) {
      state.SkipWithError("the conversion failed");
      return;
    }
  }
  bytes = std::filesystem::file_size(file.path());
  const std::size_t hits = bytes / SourceLines::kLineBytes / kLinesPerHit;
  if (static_cast<std::size_t>(steps) < hits || static_cast<std::size_t>(steps) > hits + 1) {
    state.SkipWithError("the conversion found other occurrences than those made");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["hits"] = steps;
}

void RegisterAll() {
  for (const TextCase& c : kCases) {
    benchmark::RegisterBenchmark((std::string("SubstituteText/lines/") + c.name).c_str(),
                                 BM_SubstituteTextLines, c);
  }
  for (const TextCase& c : kCases) {
    benchmark::RegisterBenchmark((std::string("ConvertStream/memory/") + c.name).c_str(),
                                 BM_ConvertStreamInMemory, c);
  }
  for (const TextCase& c : kCases) {
    benchmark::RegisterBenchmark((std::string("SubstituteUtf16/lines/") + c.name).c_str(),
                                 BM_SubstituteUtf16Lines, c);
  }
  for (const TextCase& c : kCases) {
    benchmark::RegisterBenchmark((std::string("ConvertUtf16Stream/memory/") + c.name).c_str(),
                                 BM_ConvertUtf16StreamInMemory, c);
  }
  benchmark::RegisterBenchmark("ConvertStream/memory/japanese_cp932", BM_JapaneseStream,
                               CodePage::kShiftJis);
  benchmark::RegisterBenchmark("ConvertStream/memory/japanese_cp1252", BM_JapaneseStream,
                               CodePage::SingleByte(1252));
  benchmark::RegisterBenchmark("ConvertStream/memory/japanese_utf8", BM_JapaneseUtf8Stream);
  benchmark::RegisterBenchmark(
      "ConvertFile/memory/case_forms", BM_ConvertFileInMemory,
      +[] { return &CaseText(kCases[0]); });
  benchmark::RegisterBenchmark(
      "ConvertFile/memory/japanese_cp932", BM_ConvertFileInMemory, +[] { return &JapaneseText(); });
  benchmark::RegisterBenchmark(
      "ConvertFile/memory/japanese_utf8", BM_ConvertFileInMemory,
      +[] { return &JapaneseUtf8Text(); });
  benchmark::RegisterBenchmark("Copy/memory/reference", BM_CopyReference);
  benchmark::RegisterBenchmark("ConvertFileContents/file_256MB", BM_ConvertFileContents)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
}

}  // namespace
}  // namespace zandrel

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  zandrel::RegisterAll();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  zandrel::LargeFile::RemoveIfMade();
  return 0;
}
