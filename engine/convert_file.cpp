#include "engine/convert_file.h"

#include <functional>
#include <mutex>
#include <optional>

#include "engine/background_output.h"
#include "engine/convert_stream.h"
#include "engine/convert_utf16_stream.h"
#include "engine/file_encoding.h"
#include "engine/messages.h"
#include "engine/text_kind.h"
#include "platform/code_page.h"

namespace zandrel {

std::string SingleFileOutputPath(const PathRules& rules, std::string_view path) {
  const std::size_t sep = FindLastChar(path, rules.separator, rules.code_page);
  if (sep == std::string_view::npos) return {};
  std::string out(path.substr(0, sep + 1));
  out += '$';
  out.append(path.substr(sep + 1));
  return out;
}

namespace {

// Files from this size on are written by a thread of their own while they are converted.
constexpr std::uint64_t kWriteBehindFrom = 8 << 20;

// `out`, written behind by a thread of its own when the file read, `in`, is large and the system
// starts one; then that output, the lender of the blocks to read into, null otherwise.
BackgroundOutputFile* WriteBehindWhenLarge(const InputFile& in, std::unique_ptr<OutputFile>& out) {
  if (in.Size() < kWriteBehindFrom) return nullptr;
  out->Reserve(in.Size());  // most conversions change the size little
  auto behind = BackgroundOutputFile::Start(out);
  if (!behind) return nullptr;  // no thread to be had: `out` writes in turn
  BackgroundOutputFile* blocks = behind.get();
  out = std::move(behind);
  return blocks;
}

// A view of `in` to convert from when the blocks are lent (a large file); null otherwise.
std::unique_ptr<MappedFile> MapWhenLent(InputFile& in, const BlockLender* blocks) {
  return blocks != nullptr ? in.Map() : nullptr;
}

// Makes a stream that ran to its end, or failed, a failed read when the file it was converted
// from changed meanwhile (as its view `mapped` tells, or `in` itself when it was read): what was
// written is then no conversion of it.
void CheckSource(const InputFile& in, const MappedFile* mapped, StreamOutcome& stream) {
  if (stream.result == StreamResult::kCancelled || stream.result == StreamResult::kAborted) {
    return;
  }
  if (Status same = mapped != nullptr ? mapped->Check() : in.Check(); !same.ok()) {
    stream = {StreamResult::kReadFailed, std::move(same)};
  }
}

// Once a stream read from `mapped` is done, writes out what `behind` still writes from its pages
// and checks the file again, before the output takes its place: bytes changed meanwhile were
// written as they are now, unconverted. A failed write is left to the output's Close().
void DrainAndCheckSource(const InputFile& in, BackgroundOutputFile* behind,
                         const MappedFile* mapped, StreamOutcome& stream) {
  if (behind == nullptr || mapped == nullptr || stream.result != StreamResult::kDone) return;
  if (behind->Drain().ok()) CheckSource(in, mapped, stream);
}

// The file's change in place of `closed`, a failed close, when the file changed meanwhile (its
// bytes went from under a write).
void CheckSourceAfter(const MappedFile* mapped, Status& closed) {
  if (mapped == nullptr || closed.ok()) return;
  if (Status same = mapped->Check(); !same.ok()) closed = std::move(same);
}

Status SameFileRefusal(const std::string& destination) {
  return Status(FsAction::kWrite, FsCode::kSameFile, destination,
                std::string(engine_text::kDestinationIsSource));
}

FileRemark RemarkOn(const std::string& source_path, RemarkKind kind, const Status& why,
                    std::string_view done) {
  return {kind, source_path, why.reason() + "; " + std::string(done)};
}

// How the contents of one file were converted, what they were read as, and the remark when they
// were not converted in their own encoding.
struct ContentsOutcome {
  StreamOutcome stream;
  std::optional<FileRemark> remark;
  std::optional<FileEncoding> encoding;
  // Set when the text was converted ahead of the decision on its encoding, in another than the
  // one decided: the output is to be given up and the text converted again in this one.
  std::optional<FileEncoding> redo = {};
};

// Files up to this size are held whole while their encoding is decided, then converted from
// memory; a larger one not read in place is read twice.
constexpr std::size_t kHoldWhole = std::size_t{1} << 20;
// The bytes a larger file is scanned in at once.
constexpr std::size_t kScanBlock = std::size_t{256} << 10;

// Scans the whole text of a file whose first bytes `peeked` holds, from `mapped` when it is set
// (releasing each window once scanned) or else by reading `in` on, until the end or until more
// bytes cannot change the decision under `rule`. `peeked` then gives the file from its start.
StatusOr<TextScan> ScanText(PeekedInputFile& peeked, InputFile& in, MappedFile* mapped,
                            LegacyText::Rule rule) {
  TextScan scan;
  if (mapped != nullptr) {
    const std::string_view bytes = mapped->Bytes();
    for (std::size_t at = 0; at < bytes.size() && !scan.Settled(rule); at += kScanBlock) {
      const std::size_t end = std::min(bytes.size(), at + kScanBlock);
      scan.Feed(bytes.substr(at, end - at));
      mapped->Release(at, end);
    }
    return scan;
  }
  const StatusOr<bool> whole = peeked.HoldAhead(kHoldWhole);
  if (!whole) return whole.status();
  scan.Feed(peeked.first());
  if (*whole) return scan;
  std::string block(kScanBlock, '\0');
  while (!scan.Settled(rule)) {
    const StatusOr<std::size_t> n = in.Read(block.data(), block.size());
    if (!n) return n.status();
    if (*n == 0) break;
    scan.Feed(std::string_view(block.data(), *n));
  }
  if (Status again = peeked.Restart(); !again.ok()) return again;
  return scan;
}

// The encoding a byte-order mark or XML declaration tells, for `kind` other than kBytes.
FileEncoding EncodingOfKind(TextKind kind, const CodePage& system) {
  FileEncoding encoding;
  encoding.code_page = CodePage::kUtf8;
  encoding.as_typed = false;
  switch (kind) {
    case TextKind::kUtf8:
    case TextKind::kBytes:
      encoding.kind = FileEncoding::Kind::kUtf8;
      encoding.as_typed = system.is_utf8();
      break;
    case TextKind::kUtf16Little:
      encoding.kind = FileEncoding::Kind::kUtf16Little;
      break;
    case TextKind::kUtf16Big:
      encoding.kind = FileEncoding::Kind::kUtf16Big;
      break;
    case TextKind::kUtf32Little:
      encoding.kind = FileEncoding::Kind::kUtf32Little;
      break;
  }
  return encoding;
}

// A view of a file read in place whose bytes are scanned as the stream takes them (through a
// ScanningLender), so that a large file converted ahead of the decision on its encoding is read
// from memory once; what the stream has not taken is scanned by ScanRest.
class ScanningView final : public MappedFile {
 public:
  ScanningView(MappedFile& inner, TextScan& scan, LegacyText::Rule rule, std::size_t scanned)
      : inner_(inner), scan_(scan), rule_(rule), scanned_(scanned) {}
  std::string_view Bytes() const override { return inner_.Bytes(); }
  // Runs are scanned as the stream takes them (ScanningLender), before they are given back.
  void Release(std::size_t begin, std::size_t end) override { inner_.Release(begin, end); }
  Status Check() const override { return inner_.Check(); }
  // Scans the bytes up to the end of `part`, a view of Bytes().
  void ScanThrough(std::string_view part) {
    ScanTo(static_cast<std::size_t>(part.data() - Bytes().data()) + part.size());
  }
  // Scans what the conversion has not given back yet, each window released once scanned.
  void ScanRest() {
    const std::size_t size = Bytes().size();
    for (std::size_t at = Scanned(); at < size; at = Scanned()) {
      const std::size_t end = std::min(size, at + kScanBlock);
      ScanTo(end);
      inner_.Release(at, end);
    }
  }

 private:
  std::size_t Scanned() {
    const std::lock_guard lock(mutex_);
    return scanned_;
  }
  void ScanTo(std::size_t end) {
    const std::lock_guard lock(mutex_);
    end = std::min(end, Bytes().size());
    if (end <= scanned_) return;
    if (!scan_.Settled(rule_)) scan_.Feed(Bytes().substr(scanned_, end - scanned_));
    scanned_ = end;
  }

  MappedFile& inner_;
  TextScan& scan_;
  LegacyText::Rule rule_;
  std::mutex mutex_;
  std::size_t scanned_;  // the bytes before it are scanned
};

// The lender of a stream read from a ScanningView, which scans each run as the stream takes it,
// while its bytes are on their way to the stream anyway.
class ScanningLender final : public BlockLender {
 public:
  ScanningLender(BlockLender& inner, ScanningView& view) : inner_(inner), view_(view) {}
  char* Lend(std::size_t capacity) override { return inner_.Lend(capacity); }
  void LendView(std::string_view part, MappedFile& source) override {
    view_.ScanThrough(part);
    inner_.LendView(part, source);
  }
  void Return(const char* block) override { inner_.Return(block); }

 private:
  BlockLender& inner_;
  ScanningView& view_;
};

// The user, asked only once the encoding of a text converted ahead of its decision is certain:
// before the first question the rest of the text is scanned; when it then turns out to be in
// another encoding than the conversion took, no question is asked and the pass is cancelled.
class DecidedFirst final : public UserDialogs {
 public:
  DecidedFirst(UserDialogs& user, std::function<bool()> still_right)
      : user_(user), still_right_(std::move(still_right)) {}
  bool WantsVariantSites() const override { return user_.WantsVariantSites(); }
  void ShowVariantSite(const VariantSite& site) override {
    if (Right()) user_.ShowVariantSite(site);
  }
  std::optional<PromptChoice> VariantPrompt(std::string_view question) override {
    if (!Right()) return PromptChoice::kCancel;
    return user_.VariantPrompt(question);
  }
  void Notice(std::string_view text) override { user_.Notice(text); }
  // True when a question found the text in another encoding than the conversion took.
  bool changed() const { return checked_ && !right_; }

 private:
  bool Right() {
    if (!checked_) right_ = still_right_();
    checked_ = true;
    return right_;
  }

  UserDialogs& user_;
  std::function<bool()> still_right_;
  bool checked_ = false, right_ = true;
};

// True when text without a byte-order mark read as `a` and as `b` (UTF-8 or a legacy code page)
// converts to the same bytes: the same code page, or no character of two bytes in either and FROM
// and TO as typed in both.
bool SameConversion(const FileEncoding& a, const FileEncoding& b) {
  if (a.code_page.number() == b.code_page.number() && a.as_typed == b.as_typed) return true;
  return a.as_typed && b.as_typed && !a.code_page.has_lead_bytes() && !b.code_page.has_lead_bytes();
}

// Converts `in` into `out` in the encoding decided for it (by its first bytes, or by all of
// them); kUnsound (nothing more written) when the text must be copied unchanged instead, with the
// remark's reason. Bytes are read into blocks lent by `blocks` when it is set. Text taken as bytes
// is read from `mapped` instead when it is set; UTF-16 text is read from `in` whatever.
ContentsOutcome ConvertContents(const EngineContext& context, InputFile& in, MappedFile* mapped,
                                OutputFile& out, BlockLender* blocks,
                                const std::string& source_path, std::string_view to,
                                std::string_view from, const PassContext& pass, int& steps,
                                const std::optional<FileEncoding>& forced) {
  PeekedInputFile peeked(in);
  if (Status read = peeked.Peek(); !read.ok()) {
    return {{StreamResult::kReadFailed, std::move(read)}, {}, {}};
  }
  const CodePage& system = context.fs.Rules().code_page;
  const TextKind kind = TextKindOf(peeked.first());
  FileEncoding encoding = EncodingOfKind(kind, system);
  const LegacyText::Rule rule = RuleOn(context.legacy, system);
  // A large text read in place, of which the first window leaves the encoding open, is converted
  // as that window says while the rest is scanned as it is given back (and before any question):
  // read once, not twice. Not with forms, whose counts a second conversion would add again.
  TextScan scan;
  std::optional<ScanningView> view;
  std::optional<ScanningLender> lender;
  std::optional<DecidedFirst> user;
  std::optional<PassContext> guarded;
  if (forced) {
    encoding = *forced;
  } else if (kind == TextKind::kBytes && mapped != nullptr && blocks != nullptr &&
             context.forms.rule == FormsRule::kAsTyped && mapped->Bytes().size() > kScanBlock) {
    scan.Feed(mapped->Bytes().substr(0, kScanBlock));
    encoding = DecideEncoding(scan, context.legacy, system);
    if (!scan.Settled(rule)) {
      view.emplace(*mapped, scan, rule, kScanBlock);
      lender.emplace(*blocks, *view);
      const FileEncoding taken = encoding;
      user.emplace(pass.dialogs, [&, taken] {
        view->ScanRest();
        return SameConversion(taken, DecideEncoding(scan, context.legacy, system));
      });
      guarded.emplace(*user, pass.question, pass.source_path);
      guarded->file_path = pass.file_path;
      guarded->line_number = pass.line_number;
      guarded->forms = pass.forms;
    }
  } else if (kind == TextKind::kBytes) {
    StatusOr<TextScan> scanned = ScanText(peeked, in, mapped, rule);
    if (!scanned) return {{StreamResult::kReadFailed, scanned.status()}, {}, {}};
    encoding = DecideEncoding(*scanned, context.legacy, system);
  }
  MappedFile* const source = view ? &*view : mapped;
  BlockLender* const source_blocks = lender ? &*lender : blocks;
  const PassContext& bytes_pass = guarded ? *guarded : pass;
  // The text as bytes of `bytes_pattern`'s code page, from the mapped file when there is one;
  // converted ahead of the decision, kept as it is only when the decision comes out the same.
  const auto as_bytes = [&](const Pattern& bytes_pattern) {
    return source != nullptr
               ? ConvertMappedStream(*source, out, bytes_pattern, bytes_pass, steps, {},
                                     source_blocks)
               : ConvertStream(peeked, out, bytes_pattern, bytes_pass, steps, {}, blocks);
  };
  const auto convert = [&]() -> ContentsOutcome {
    const auto copied = [&](RemarkKind remark, const Status& why) -> ContentsOutcome {
      return {{StreamResult::kUnsound, why},
              RemarkOn(source_path, remark, why, engine_text::kCopiedUnchanged),
              encoding};
    };
    switch (encoding.kind) {
      case FileEncoding::Kind::kUtf32Little:
        return copied(RemarkKind::kUtf32Copied,
                      Status(FsAction::kConvert, FsCode::kEncoding, {},
                             std::string(engine_text::kUtf32NotConverted)));
      case FileEncoding::Kind::kLegacy: {
        if (encoding.as_typed)
          return {as_bytes(Pattern(to, from, encoding.code_page)), {}, encoding};
        // Text of another code page than the system's: FROM and TO go in as its bytes.
        StatusOr<Pattern> pattern = MakeCodePagePattern(to, from, system, encoding.code_page);
        if (!pattern) return copied(RemarkKind::kCodePageCopied, pattern.status());
        return {as_bytes(*pattern), {}, encoding};
      }
      case FileEncoding::Kind::kUtf8: {
        if (encoding.as_typed) {
          return {as_bytes(Pattern(to, from, CodePage::kUtf8)), {}, encoding};
        }
        // UTF-8 text in a system of another code page: FROM and TO go in as UTF-8 too.
        StatusOr<Pattern> utf8 = MakeUtf8Pattern(to, from, system);
        if (!utf8) {
          return {as_bytes(Pattern(to, from, system)),
                  RemarkOn(source_path, RemarkKind::kUtf8AsBytes, utf8.status(),
                           engine_text::kUtf8AsBytes),
                  encoding};
        }
        return {as_bytes(*utf8), {}, encoding};
      }
      case FileEncoding::Kind::kUtf16Little:
      case FileEncoding::Kind::kUtf16Big:
        break;
    }
    const ByteOrder order =
        encoding.kind == FileEncoding::Kind::kUtf16Little ? ByteOrder::kLittle : ByteOrder::kBig;
    StatusOr<Utf16Pattern> units = MakeUtf16Pattern(to, from, system, order);
    if (!units) {
      return {as_bytes(Pattern(to, from, system)),
              RemarkOn(source_path, RemarkKind::kUtf16AsBytes, units.status(),
                       engine_text::kUtf16AsBytes),
              encoding};
    }
    StreamOutcome stream = ConvertUtf16Stream(peeked, out, *units, pass, steps);
    std::optional<FileRemark> remark;
    if (stream.result == StreamResult::kUnsound) {
      remark = RemarkOn(source_path, RemarkKind::kUtf16Copied, stream.failure,
                        engine_text::kCopiedUnchanged);
    }
    return {std::move(stream), std::move(remark), encoding};
  };
  ContentsOutcome outcome = convert();
  if (view && (outcome.stream.result == StreamResult::kDone ||
               outcome.stream.result == StreamResult::kUnsound || user->changed())) {
    view->ScanRest();
    const FileEncoding decided = DecideEncoding(scan, context.legacy, system);
    if (!SameConversion(encoding, decided)) outcome.redo = decided;
    outcome.encoding = decided;
  }
  return outcome;
}

// Opens the output again, in place of one given up.
using Reopen = std::function<StatusOr<std::unique_ptr<OutputFile>>()>;

// Converts `in` into `out` as ConvertContents does (written behind, and read from a view kept in
// `mapped`, when the file is large), then closes `out`, or gives it up when the conversion did not
// end: a replaced file stays as it was, a new one as far as it got. A text converted ahead of the
// decision on its encoding, in another than decided, is converted once more from its start into
// the output `reopen` gives. The close's failure goes to `closed`. `mapped` must outlive `out`,
// which may write from it.
ContentsOutcome ConvertAndClose(const EngineContext& context, InputFile& in,
                                std::unique_ptr<OutputFile>& out,
                                std::unique_ptr<MappedFile>& mapped, const std::string& source_path,
                                std::string_view to, std::string_view from, const PassContext& pass,
                                int& steps, Status& closed, const Reopen& reopen) {
  BackgroundOutputFile* blocks = WriteBehindWhenLarge(in, out);
  mapped = MapWhenLent(in, blocks);
  ContentsOutcome contents = ConvertContents(context, in, mapped.get(), *out, blocks, source_path,
                                             to, from, pass, steps, std::nullopt);
  if (contents.redo) {
    out->Abandon();
    closed = Status();
    steps = 0;
    if (Status again = in.Rewind(); !again.ok()) {
      return {{StreamResult::kReadFailed, std::move(again)}, {}, contents.redo};
    }
    StatusOr<std::unique_ptr<OutputFile>> fresh = reopen();
    if (!fresh) return {{StreamResult::kWriteFailed, fresh.status()}, {}, contents.redo};
    out = std::move(*fresh);  // the output given up goes before the view it wrote from
    blocks = WriteBehindWhenLarge(in, out);
    mapped = MapWhenLent(in, blocks);
    const FileEncoding decided = *contents.redo;
    contents = ConvertContents(context, in, mapped.get(), *out, blocks, source_path, to, from, pass,
                               steps, decided);
  }
  StreamOutcome& stream = contents.stream;
  CheckSource(in, mapped.get(), stream);
  DrainAndCheckSource(in, blocks, mapped.get(), stream);
  if (stream.result != StreamResult::kDone) out->Abandon();
  closed = stream.result == StreamResult::kDone ? out->Close() : Status();
  CheckSourceAfter(mapped.get(), closed);
  return contents;
}

// Opens `path` again for an output given up: a new file, which the output left as far as it got,
// goes first; a replaced one left its old file as it was.
Reopen ReopenOf(FileSystem& fs, const std::string& path, const OutputFile& out,
                const InputFile& in) {
  return [&fs, &path, replaces = out.Replaces(),
          permissions = in.Permissions()]() -> StatusOr<std::unique_ptr<OutputFile>> {
    if (!replaces) (void)fs.Remove(path);
    return fs.OpenWrite(path, permissions);
  };
}

// The pass's context for converting the file at `file_path`.
PassContext SiteContext(const EngineContext& context, Question question,
                        std::string_view question_path, std::string_view file_path) {
  PassContext pass(context.dialogs, question, question_path);
  pass.file_path = file_path;
  pass.forms = context.forms;
  pass.title = context.title;
  return pass;
}

}  // namespace

ConvertResult ConvertFileContents(const EngineContext& context, const std::string& source_path,
                                  std::string_view to, std::string_view from) {
  auto in = context.fs.OpenRead(source_path);
  if (!in) return {0, in.status(), {}, {}};
  const std::string output_path = SingleFileOutputPath(context.fs.Rules(), source_path);
  if (output_path.empty()) return {0, {}, {}, {}};
  std::unique_ptr<MappedFile> mapped;  // outlives the output, which may write from it
  auto out = context.fs.OpenWrite(output_path, (*in)->Permissions());
  if (!out) return {0, out.status(), {}, {}};
  // Only a file that was there can be the source (a hard link to it, say).
  if ((*out)->Replaces() && context.fs.SameFile(source_path, output_path)) {
    (*out)->Abandon();
    return {0, SameFileRefusal(output_path), {}, {}};
  }
  const bool replaces = (*out)->Replaces();
  int steps = 0;
  Status closed;
  ContentsOutcome contents =
      ConvertAndClose(context, **in, *out, mapped, source_path, to, from,
                      SiteContext(context, Question::kSingleFile, {}, source_path), steps, closed,
                      ReopenOf(context.fs, output_path, **out, **in));
  StreamOutcome& stream = contents.stream;
  in.value().reset();
  if (stream.result == StreamResult::kUnsound) {
    // Text that cannot be converted soundly is copied byte for byte instead.
    Status copied = context.fs.CopyFile(source_path, output_path);
    if (copied.ok()) return {0, {}, std::move(contents.remark), contents.encoding};
    if (!replaces) context.fs.Remove(output_path);
    return {0, std::move(copied), std::move(contents.remark), contents.encoding};
  }
  if (stream.result == StreamResult::kDone && closed.ok()) {
    return {steps, {}, std::move(contents.remark), contents.encoding};
  }
  if (!replaces) context.fs.Remove(output_path);  // what was new goes; a replaced file stays
  if (stream.result == StreamResult::kCancelled || stream.result == StreamResult::kAborted) {
    return {-1, {}, std::move(contents.remark), contents.encoding};
  }
  return {0, stream.failure.ok() ? std::move(closed) : std::move(stream.failure),
          std::move(contents.remark), contents.encoding};
}

ConvertResult ConvertFileContentsInto(const EngineContext& context,
                                      const std::string& destination_path,
                                      const std::string& source_path, std::string_view to,
                                      std::string_view from) {
  if (destination_path == source_path) return {-2, SameFileRefusal(destination_path), {}, {}};
  auto in = context.fs.OpenRead(source_path);
  if (!in) return {-1, in.status(), {}, {}};
  std::unique_ptr<MappedFile> mapped;  // outlives the output, which may write from it
  auto out = context.fs.OpenWrite(destination_path, (*in)->Permissions());
  if (!out) return {-1, out.status(), {}, {}};
  // Only a file that was there can be the source; a new one needs no check.
  if ((*out)->Replaces() && context.fs.SameFile(source_path, destination_path)) {
    (*out)->Abandon();
    return {-2, SameFileRefusal(destination_path), {}, {}};
  }
  int steps = 0;
  Status closed;
  ContentsOutcome contents =
      ConvertAndClose(context, **in, *out, mapped, source_path, to, from,
                      SiteContext(context, Question::kFolderFile, source_path, source_path), steps,
                      closed, ReopenOf(context.fs, destination_path, **out, **in));
  StreamOutcome& stream = contents.stream;
  if (stream.result == StreamResult::kUnsound) {
    Status copied = context.fs.CopyFile(source_path, destination_path);
    if (copied.ok()) return {0, {}, std::move(contents.remark), contents.encoding};
    return {-1, std::move(copied), std::move(contents.remark), contents.encoding};
  }
  if (stream.result == StreamResult::kDone && closed.ok()) {
    return {steps, {}, std::move(contents.remark), contents.encoding};
  }
  if (!stream.failure.ok())
    return {-1, std::move(stream.failure), std::move(contents.remark), contents.encoding};
  return {-1, stream.result == StreamResult::kDone ? std::move(closed) : Status(),
          std::move(contents.remark), contents.encoding};
}

}  // namespace zandrel
