#include "engine/convert_file.h"

// One file's conversion, as ConvertAndClose runs it:
//   1. a file of 8 MiB or more gets a writer of its own (WriteBehindWhenLarge,
//      background_output.h) and is read in place (MapWhenLent: a MappedFile);
//   2. its first bytes decide its kind (PeekedInputFile, text_kind.h), all of them its encoding
//      (ScanText), or, read in place and left open by its first 256 KiB, it is converted as they
//      say while the rest is scanned (ConvertsAhead, ahead_of_decision.h);
//   3. the stream converts it (ConvertInEncoding: convert_stream.h, its runs lent to the writer
//      as views; convert_utf16_stream.h), unchanged runs copied file to file where the system can;
//   4. the output is closed unless the source changed meanwhile (CloseUnlessSourceChanged).

#include <functional>
#include <optional>

#include "engine/ahead_of_decision.h"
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

// A stream that ran to its end, or failed, made a failed read when the source is no longer as
// it was opened (as its view `mapped` tells, or `in` itself when it was read).
void FailWhenSourceChanged(const InputFile& in, const MappedFile* mapped, StreamOutcome& stream) {
  if (stream.result == StreamResult::kCancelled || stream.result == StreamResult::kAborted) {
    return;
  }
  if (Status same = mapped != nullptr ? mapped->Check() : in.Check(); !same.ok()) {
    stream = {StreamResult::kReadFailed, std::move(same)};
  }
}

// Puts `out` in place once the stream from `in` (or its view `mapped`, written from by `behind`)
// ended, or gives it up, and returns the close's failure. The source is checked three times, each
// where a change could first be seen, so that no output of a changed file takes its place:
//   1. the stream ended: what it read was the file as opened;
//   2. `behind` wrote the last bytes from the view's pages: what it wrote from them was too;
//   3. `out` closed: a close that failed as the file went from under it says that instead.
// A failed write is left to the close.
Status CloseUnlessSourceChanged(const InputFile& in, BackgroundOutputFile* behind,
                                const MappedFile* mapped, OutputFile& out, StreamOutcome& stream) {
  FailWhenSourceChanged(in, mapped, stream);
  if (behind != nullptr && mapped != nullptr && stream.result == StreamResult::kDone &&
      behind->Drain().ok()) {
    FailWhenSourceChanged(in, mapped, stream);
  }
  if (stream.result != StreamResult::kDone) {
    out.Abandon();
    return Status();
  }
  Status closed = out.Close();
  if (mapped != nullptr && !closed.ok()) {
    if (Status same = mapped->Check(); !same.ok()) closed = std::move(same);
  }
  return closed;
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
  int steps = 0;  // the pass's steps
};

// Files up to this size are held whole while their encoding is decided, then converted from
// memory; a larger one not read in place is read twice.
constexpr std::size_t kHoldWhole = std::size_t{1} << 20;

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

// What the conversion of one file's contents is given: `in` converted into `out`, its bytes read
// from `mapped` when it is set and into blocks lent by `blocks` when that is; `forced` the
// encoding to convert in instead of deciding one.
struct ContentsJob {
  const EngineContext& context;
  InputFile& in;
  MappedFile* mapped;
  OutputFile& out;
  BlockLender* blocks;
  const std::string& source_path;
  std::string_view to;
  std::string_view from;
  const PassContext& pass;
  std::optional<FileEncoding> forced = std::nullopt;
};

// Where a text's bytes are read from, and by whom its questions are asked: the job's own, or,
// converted ahead of the decision on its encoding, those that scan the rest as they go.
struct ByteReading {
  PeekedInputFile& peeked;
  MappedFile* mapped;   // read in place when set
  BlockLender* blocks;  // the lender of blocks or views
  const PassContext& pass;
};

// The text as bytes of `pattern`'s code page, from the view when there is one, else as read.
StreamOutcome ConvertAsBytes(const ByteReading& reading, OutputFile& out, const Pattern& pattern,
                             int& steps) {
  return reading.mapped != nullptr
             ? ConvertMappedStream(*reading.mapped, out, pattern, reading.pass, steps, {},
                                   reading.blocks)
             : ConvertStream(reading.peeked, out, pattern, reading.pass, steps, {}, reading.blocks);
}

// Converts the job's text in `encoding`: kUnsound (nothing more written) when it must be copied
// unchanged instead, with the remark's reason. UTF-16 text is read from `peeked` whatever.
ContentsOutcome ConvertInEncoding(const ContentsJob& job, const ByteReading& reading,
                                  const FileEncoding& encoding) {
  const CodePage& system = job.context.fs.Rules().code_page;
  ContentsOutcome outcome;
  outcome.encoding = encoding;
  const auto as_bytes = [&](const Pattern& pattern) -> ContentsOutcome& {
    outcome.stream = ConvertAsBytes(reading, job.out, pattern, outcome.steps);
    return outcome;
  };
  const auto remarked = [&](RemarkKind kind, const Status& why, std::string_view done) {
    outcome.remark = RemarkOn(job.source_path, kind, why, done);
  };
  const auto copied = [&](RemarkKind kind, const Status& why) -> ContentsOutcome& {
    outcome.stream = {StreamResult::kUnsound, why};
    remarked(kind, why, engine_text::kCopiedUnchanged);
    return outcome;
  };
  switch (encoding.kind) {
    case FileEncoding::Kind::kUtf32Little:
      return copied(RemarkKind::kUtf32Copied, Status(FsAction::kConvert, FsCode::kEncoding, {},
                                                     std::string(engine_text::kUtf32NotConverted)));
    case FileEncoding::Kind::kLegacy: {
      if (encoding.as_typed) return as_bytes(Pattern(job.to, job.from, encoding.code_page));
      // Text of another code page than the system's: FROM and TO go in as its bytes.
      StatusOr<Pattern> pattern = MakeCodePagePattern(job.to, job.from, system, encoding.code_page);
      if (!pattern) return copied(RemarkKind::kCodePageCopied, pattern.status());
      return as_bytes(*pattern);
    }
    case FileEncoding::Kind::kUtf8: {
      if (encoding.as_typed) return as_bytes(Pattern(job.to, job.from, CodePage::kUtf8));
      // UTF-8 text in a system of another code page: FROM and TO go in as UTF-8 too.
      StatusOr<Pattern> utf8 = MakeUtf8Pattern(job.to, job.from, system);
      if (!utf8) {
        remarked(RemarkKind::kUtf8AsBytes, utf8.status(), engine_text::kUtf8AsBytes);
        return as_bytes(Pattern(job.to, job.from, system));
      }
      return as_bytes(*utf8);
    }
    case FileEncoding::Kind::kUtf16Little:
    case FileEncoding::Kind::kUtf16Big:
      break;
  }
  const ByteOrder order =
      encoding.kind == FileEncoding::Kind::kUtf16Little ? ByteOrder::kLittle : ByteOrder::kBig;
  StatusOr<Utf16Pattern> units = MakeUtf16Pattern(job.to, job.from, system, order);
  if (!units) {
    remarked(RemarkKind::kUtf16AsBytes, units.status(), engine_text::kUtf16AsBytes);
    return as_bytes(Pattern(job.to, job.from, system));
  }
  outcome.stream = ConvertUtf16Stream(reading.peeked, job.out, *units, job.pass, outcome.steps);
  if (outcome.stream.result == StreamResult::kUnsound) {
    remarked(RemarkKind::kUtf16Copied, outcome.stream.failure, engine_text::kCopiedUnchanged);
  }
  return outcome;
}

// A conversion ahead of the decision on a text's encoding (ahead_of_decision.h): the view and
// lender that scan the rest as the stream takes it, and the pass whose user is asked only once
// the decision is certain.
struct AheadOfDecision {
  AheadOfDecision(const ContentsJob& job, TextScan& scan, LegacyText::Rule rule,
                  const FileEncoding& taken)
      : view(*job.mapped, scan, rule, kScanBlock),
        lender(*job.blocks, view),
        user(job.pass.dialogs,
             [this, &job, &scan, taken] {
               view.ScanRest();
               return SameConversion(taken, DecideEncoding(scan, job.context.legacy,
                                                           job.context.fs.Rules().code_page));
             }),
        pass(user, job.pass.question, job.pass.source_path) {
    pass.file_path = job.pass.file_path;
    pass.line_number = job.pass.line_number;
    pass.forms = job.pass.forms;
  }
  ScanningView view;
  ScanningLender lender;
  DecidedFirst user;
  PassContext pass;
};

// True when the job's text is converted ahead of the decision on its encoding: bytes without a
// mark, read in place into lent views, larger than one scan, and not with forms, whose counts a
// second conversion would add again.
bool ConvertsAhead(const ContentsJob& job, TextKind kind) {
  return kind == TextKind::kBytes && job.mapped != nullptr && job.blocks != nullptr &&
         job.context.forms.rule == FormsRule::kAsTyped && job.mapped->Bytes().size() > kScanBlock;
}

// Converts the job's text in the encoding decided for it (by its first bytes, or by all of them,
// or forced), as ConvertInEncoding does. A large text read in place whose first window leaves the
// encoding open is converted as that window says while the rest is scanned (ConvertsAhead); when
// the whole then says otherwise, `redo` names the encoding to convert it in again.
ContentsOutcome ConvertContents(const ContentsJob& job) {
  PeekedInputFile peeked(job.in);
  if (Status read = peeked.Peek(); !read.ok()) {
    return {{StreamResult::kReadFailed, std::move(read)}, {}, {}};
  }
  const CodePage& system = job.context.fs.Rules().code_page;
  const TextKind kind = TextKindOf(peeked.first());
  FileEncoding encoding = EncodingOfKind(kind, system);
  const LegacyText::Rule rule = RuleOn(job.context.legacy, system);
  TextScan scan;
  std::optional<AheadOfDecision> ahead;
  if (job.forced) {
    encoding = *job.forced;
  } else if (ConvertsAhead(job, kind)) {
    scan.Feed(job.mapped->Bytes().substr(0, kScanBlock));
    encoding = DecideEncoding(scan, job.context.legacy, system);
    if (!scan.Settled(rule)) ahead.emplace(job, scan, rule, encoding);
  } else if (kind == TextKind::kBytes) {
    StatusOr<TextScan> scanned = ScanText(peeked, job.in, job.mapped, rule);
    if (!scanned) return {{StreamResult::kReadFailed, scanned.status()}, {}, {}};
    encoding = DecideEncoding(*scanned, job.context.legacy, system);
  }
  const ByteReading reading = ahead ? ByteReading{peeked, &ahead->view, &ahead->lender, ahead->pass}
                                    : ByteReading{peeked, job.mapped, job.blocks, job.pass};
  ContentsOutcome outcome = ConvertInEncoding(job, reading, encoding);
  if (ahead && (outcome.stream.result == StreamResult::kDone ||
                outcome.stream.result == StreamResult::kUnsound || ahead->user.changed())) {
    ahead->view.ScanRest();
    const FileEncoding decided = DecideEncoding(scan, job.context.legacy, system);
    if (!SameConversion(encoding, decided)) outcome.redo = decided;
    outcome.encoding = decided;
  }
  return outcome;
}

// Opens the output again, in place of one given up.
using Reopen = std::function<StatusOr<std::unique_ptr<OutputFile>>()>;

// How a conversion closed: the contents' outcome, and the close's failure.
struct ClosedOutcome {
  ContentsOutcome contents;
  Status closed;
};

// What ConvertAndClose is given besides the file's own: the file read, the output and the view
// of the file (which outlives the output, which may write from it), the paths and patterns.
struct CloseJob {
  const EngineContext& context;
  InputFile& in;
  std::unique_ptr<OutputFile>& out;
  std::unique_ptr<MappedFile>& mapped;
  const std::string& source_path;
  std::string_view to;
  std::string_view from;
  const PassContext& pass;
  const Reopen& reopen;  // the output again, for a text converted once more
};

// Converts the file into the output as ConvertContents does (written behind, and read from a view
// kept in `mapped`, when the file is large), then closes the output unless the source changed
// (CloseUnlessSourceChanged), or gives it up when the conversion did not end: a replaced file
// stays as it was, a new one as far as it got. A text converted ahead of the decision on its
// encoding, in another than decided, is converted once more from its start into the output
// `reopen` gives.
ClosedOutcome ConvertAndClose(const CloseJob& job) {
  BackgroundOutputFile* blocks = WriteBehindWhenLarge(job.in, job.out);
  job.mapped = MapWhenLent(job.in, blocks);
  ContentsOutcome contents = ConvertContents({job.context, job.in, job.mapped.get(), *job.out,
                                              blocks, job.source_path, job.to, job.from, job.pass});
  if (contents.redo) {
    job.out->Abandon();
    const FileEncoding decided = *contents.redo;
    if (Status again = job.in.Rewind(); !again.ok()) {
      return {{{StreamResult::kReadFailed, std::move(again)}, {}, decided}, {}};
    }
    StatusOr<std::unique_ptr<OutputFile>> fresh = job.reopen();
    if (!fresh) return {{{StreamResult::kWriteFailed, fresh.status()}, {}, decided}, {}};
    job.out = std::move(*fresh);  // the output given up goes before the view it wrote from
    blocks = WriteBehindWhenLarge(job.in, job.out);
    job.mapped = MapWhenLent(job.in, blocks);
    contents = ConvertContents({job.context, job.in, job.mapped.get(), *job.out, blocks,
                                job.source_path, job.to, job.from, job.pass, decided});
  }
  Status closed =
      CloseUnlessSourceChanged(job.in, blocks, job.mapped.get(), *job.out, contents.stream);
  return {std::move(contents), std::move(closed)};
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
  const PassContext pass = SiteContext(context, Question::kSingleFile, {}, source_path);
  const Reopen reopen = ReopenOf(context.fs, output_path, **out, **in);
  auto [contents, closed] =
      ConvertAndClose({context, **in, *out, mapped, source_path, to, from, pass, reopen});
  const int steps = contents.steps;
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
  const PassContext pass = SiteContext(context, Question::kFolderFile, source_path, source_path);
  const Reopen reopen = ReopenOf(context.fs, destination_path, **out, **in);
  auto [contents, closed] =
      ConvertAndClose({context, **in, *out, mapped, source_path, to, from, pass, reopen});
  const int steps = contents.steps;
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
