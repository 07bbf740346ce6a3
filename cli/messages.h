#pragma once

#include <string_view>

#include "platform/catalog.h"
#include "platform/system_text.h"

namespace zandrel {
// The cli layer's catalog, compiled from po/cli/.
extern const Catalog kCliCatalog;
}  // namespace zandrel

namespace zandrel::cli_text {

// Each text but the program's name reads in the process's language (see CatalogText).

inline constexpr std::string_view kProgram = "zandrel-cli";
inline constexpr std::string_view kNoticePrefix = "zandrel-cli: ";
// The progress line on a terminal, after kNoticePrefix: files done, files listed, the percentage
// and what was created; the total grows ("+") until every folder is listed.
inline constexpr CatalogText kProgressFiles(kCliCatalog, "files %s/%s (%s%), %s created ...");
inline constexpr CatalogText kProgressFilesSoFar(
    kCliCatalog, "files %s/%s+ (%s%, still listing folders), %s created ...");
inline constexpr CatalogText kProgressCreated(kCliCatalog, "%s created ...");
// The progress line while --remove-partial removes what a stopped batch created.
inline constexpr CatalogText kProgressRemoving(kCliCatalog, "removing %s/%s (%s%) ...");
// In the system code page, like the questions it follows.
inline constexpr CatalogText kAnswerPrompt(
    kCliCatalog, "[a] 全置換  [y] 変換  [n] 無変換  [c] ｷｬﾝｾﾙ  [A] 全ファイルで全置換 ? ");
// Between a variant's question and the answers: what the answers write, TO (or its form) and
// the variant, each in the system code page.
inline constexpr CatalogText kAnswerWritesLine(
    kCliCatalog, "  a, y, A write \"%s\"; n keeps \"%s\"; c cancels\n");
// After the path of an existing mirror folder, in ask mode; then the answers of kMirrorPrompt.
inline constexpr CatalogText kMirrorQuestion(
    kCliCatalog, " exists already: write into it, overwriting the files it holds?");
inline constexpr CatalogText kMirrorPrompt(kCliCatalog, "[y] 上書き  [c] ｷｬﾝｾﾙ ? ");
// Before a dropped file replaces an existing "$" file: kOutputsExist, the count, kOutputsFirst,
// the first of them, then kOutputsQuestion (ask mode, with the answers of kMirrorPrompt) or
// kOutputsReplaced (the other modes).
inline constexpr CatalogText kOutputsExist(kCliCatalog, "existing \"$\" files: ");
inline constexpr CatalogText kOutputsFirst(kCliCatalog, ", the first ");
inline constexpr CatalogText kOutputsQuestion(kCliCatalog, ": replace them?");
inline constexpr CatalogText kOutputsReplaced(kCliCatalog, ": they are replaced");
// Between the spelling asked about and what it becomes, on the line after the question.
inline const std::string_view kReplacementArrow = SystemText(" → ");
// Said when standard input ends before a question is answered: the question is cancelled.
inline constexpr CatalogText kNoAnswer(
    kCliCatalog, "no answer on standard input: cancelled; --answer MODE decides without asking");
// Said after a line that is no answer, followed by the answers the question takes; then the
// answers are shown again.
inline constexpr CatalogText kNotAnAnswer(kCliCatalog, "not an answer: answer ");
inline constexpr CatalogText kVariantAnswers(kCliCatalog, "a, y, n, c or A");
inline constexpr CatalogText kOverwriteAnswers(kCliCatalog, "y or c");
inline constexpr CatalogText kUsage(
    kCliCatalog,
    "usage: zandrel-cli --from FROM --to TO [--answer MODE] [--settings FILE] [-n|--dry-run]\n"
    "                   [--unlisted skip|copy|text] [--exclude PATTERN]...\n"
    "                   [--exclude-from FILE]... [--exclude-build] [--include-vcs] [--gitignore]\n"
    "                   [--remove-partial] [--forms] [--title-case] [-j|--jobs N]\n"
    "                   [--code-page N|bytes] [--lang ja|en] [--] PATH...\n"
    "       zandrel-cli --list-types [--settings FILE]\n"
    "       zandrel-cli -h|--help | -V|--version\n");
// The line after a usage error's own.
inline constexpr CatalogText kTryHelp(kCliCatalog,
                                      "Try 'zandrel-cli --help' for more information.");

// After a drop with --forms, one line per form of FROM: the form, how many were replaced, and of
// those how many in names and how many in contents.
inline constexpr CatalogText kFormCountLine(kCliCatalog, "形式 %s: %s 件 (名前 %s, 内容 %s)");

// After a folder batch into a mirror that existed: of the files written, those that replaced one
// it held and those it did not hold before.
inline constexpr CatalogText kReplacedLine(kCliCatalog,
                                           "%s files replaced in the existing mirror, %s created");

// Followed by the path and the system's reason when a settings file exists but cannot be read.
inline constexpr CatalogText kUnreadableSettings(kCliCatalog, "cannot read the settings file");

// Followed by the path and the system's reason when --settings names no file (a usage error).
inline constexpr CatalogText kNoSettingsFile(kCliCatalog, "--settings names no file:");

// Followed by the path and the system's reason when --exclude-from names no file (a usage error).
inline constexpr CatalogText kNoPatternFile(kCliCatalog, "--exclude-from names no file:");

// The --exclude-from file, and the most patterns one may hold (a usage error past them).
inline constexpr CatalogText kTooManyPatterns(kCliCatalog,
                                              "--exclude-from %s holds more than %d patterns");

// Followed by the path and the system's reason when a file of patterns cannot be read.
inline constexpr CatalogText kUnreadablePatterns(kCliCatalog, "cannot read the pattern file");

// Followed by the system's reason when relative paths cannot be resolved.
inline constexpr CatalogText kNoCurrentFolder(kCliCatalog, "cannot tell the current folder");

// Followed by the system's reason when the log or the plan could not be written to stdout.
inline constexpr CatalogText kOutputLost(kCliCatalog, "cannot write to standard output");

// Windows: the wide command line could not be split into arguments.
inline constexpr CatalogText kCommandLineUnreadable(kCliCatalog, "cannot read the command line");
// Windows: an argument (shown escaped) that the system code page (the number) cannot spell.
inline constexpr CatalogText kArgumentUnspellable(
    kCliCatalog, "the argument %s cannot be spelled in code page %s");

// Followed by the PATH and the system's reason when a PATH names nothing.
inline constexpr CatalogText kCannotFind(kCliCatalog, "cannot find");

// The help after kUsage, in pieces: the settings file's place and the default code page differ by
// system, and AddBuildOutput's patterns come after kHelpBeforeBuild.
inline constexpr CatalogText kHelpHead(
    kCliCatalog,
    "Renames a project: replaces FROM by TO, case-aware, in the names and contents of the given\n"
    "files and folders. A file gets a converted copy \"$\" + its name beside it; the first folder\n"
    "is mirrored into a converted sibling tree. The log goes to stdout, notices and questions to\n"
    "stderr.\n"
    "\n"
    "  --from FROM      the text to replace (bytes, as typed)\n"
    "  --to TO          its replacement\n"
    "  --answer MODE    how mixed-case spellings are decided: ask (default: the question on\n"
    "                   stderr, one answer line from standard input: a replace it in the rest\n"
    "                   of the file, y convert, n do not convert, c cancel the file (in a\n"
    "                   folder batch: the whole batch), A convert this spelling in every file\n"
    "                   without asking again; the end of input cancels), all (replace every\n"
    "                   spelling without asking: for scripts), convert, skip or cancel (every\n"
    "                   question)\n"
    "  --settings FILE  take the file-type table from FILE instead of the settings file,\n");
inline constexpr CatalogText kHelpSettingsWindows(
    kCliCatalog,
    "                   %APPDATA%\\Zandrel\\Zandrel.ini (or Zandrel.ini in the Windows folder\n"
    "                   while that does not exist);\n");
inline constexpr CatalogText kHelpSettingsPosix(
    kCliCatalog,
    "                   $XDG_CONFIG_HOME/zandrel/Zandrel.ini (~/.config/zandrel/Zandrel.ini);\n");
inline constexpr CatalogText kHelpBeforeBuild(
    kCliCatalog,
    "                   while that file is missing, the built-in table; FILE must exist;\n"
    "                   nothing is ever written to either\n"
    "  -n, --dry-run    change nothing: print each change the run would make\n"
    "                   (would create, would write, would copy, would delete, would remove,\n"
    "                   would skip)\n"
    "  --unlisted RULE  files whose type the table does not list (files without an extension\n"
    "                   too): skip (default), copy, or text (converted when they hold text: a\n"
    "                   UTF-16 byte-order mark or no NUL byte in the first 8 KiB; else copied)\n"
    "  --exclude PATTERN\n"
    "                   leave paths out of a folder mirror, in gitignore syntax (*.obj, Debug/,\n"
    "                   /build/, **/x64/), matched below the dropped folder; repeatable\n"
    "  --exclude-from FILE\n"
    "                   the patterns of FILE, one a line (blank lines and # comments skipped);\n"
    "                   repeatable; --exclude patterns win over them\n"
    "  --exclude-build  leave out build output and editor state:\n");
inline constexpr CatalogText kHelpAfterBuild(
    kCliCatalog,
    "  --include-vcs    copy .git, .svn, .hg, .bzr and CVS folders whole, byte for byte (by\n"
    "                   default they are left out; --exclude-vcs says so explicitly)\n"
    "  --gitignore      leave out what the .gitignore files of the dropped folder ignore, as git\n"
    "                   does: a nested one for the paths below its own folder\n"
    "  --remove-partial when a folder batch is cancelled or fails, remove exactly what it created\n"
    "  --forms          for a FROM with '-', '_', '.' or blanks, also replace FROM with them\n"
    "                   dropped and with them made '_' (win32-darkmode: win32darkmode,\n"
    "                   win32_darkmode), each by TO spelled the same way, in every case form;\n"
    "                   stderr then says how many of each form were replaced\n"
    "  --title-case     FROM's title form (first letter upper, the rest lower: Sakura for\n"
    "                   sakura) becomes TO's (Momiji for momiji) without a question\n"
    "  -j, --jobs N     convert and copy up to N files of a folder mirror at once (default: the\n"
    "                   cores, at most 8); the log, the questions and the outcome\n"
    "                   are those of --jobs 1; a dry run, --forms and an existing mirror go one by "
    "one\n"
    "  --code-page N    the code page of text files that are neither UTF-16 nor UTF-8 (a file of\n"
    "                   valid UTF-8 with a character past ASCII is UTF-8): N is its number (932,\n"
    "                   936, 949, 950, 1252, ...), or bytes to match byte by byte; default: the\n");
inline constexpr CatalogText kHelpCodePageWindows(kCliCatalog,
                                                  "                   system's code page\n");
inline constexpr CatalogText kHelpCodePagePosix(
    kCliCatalog,
    "                   system's, or 932 for a file that is valid code page 932 holding a\n"
    "                   double-byte character\n");
inline constexpr CatalogText kHelpTail(
    kCliCatalog,
    "  --lang ja|en     the language of the texts: ja Japanese, en English (default: the\n"
    "                   user's language)\n"
    "  --list-types     print the file-type table: name, a tab, flags\n"
    "  -h, --help       print this help\n"
    "  -V, --version    print the version\n");

// What a stopped folder batch created, or removed with --remove-partial (%s: a path or a count).
inline constexpr CatalogText kHalfWrittenMark(kCliCatalog, " (half-written)");
inline constexpr CatalogText kHalfWrittenKept(kCliCatalog,
                                              "half-written %s (it existed before; it is kept)");
inline constexpr CatalogText kCreatedNothing(kCliCatalog, "the stopped batch created nothing");
inline constexpr CatalogText kCreatedList(
    kCliCatalog, "the stopped batch created %s files and folders (--remove-partial removes them):");
inline constexpr CatalogText kRemovedOne(kCliCatalog, "removed %s");
inline constexpr CatalogText kKeptChanged(kCliCatalog,
                                          "kept %s: it changed after this batch made it");
inline constexpr CatalogText kRemovedCount(
    kCliCatalog, "removed %s of the %s files and folders the batch created");

// The dry run's line of a file left out: the path, then why (DescribeLeftOut).
inline constexpr CatalogText kWouldSkip(kCliCatalog, "would skip %s (%s)");
// Stale temporaries removed from a mirror: how many, the folder.
inline constexpr CatalogText kStaleRemoved(kCliCatalog, "removed %s stale temporary files in %s");
// An existing mirror written into without a question (%s: the folder).
inline constexpr CatalogText kMirrorOverwritten(
    kCliCatalog, "%s exists already: the files it holds will be overwritten");

// The left-out summary: its head (%s: the count, one or more), each reason's name after its
// count, the hint on unlisted files; then DescribeLeftOut's reasons of one file.
inline constexpr CatalogText kLeftOutOne(kCliCatalog, "%s file left out: ");
inline constexpr CatalogText kLeftOutMany(kCliCatalog, "%s files left out: ");
inline constexpr CatalogText kWithoutExtension(kCliCatalog, "without extension");
inline constexpr CatalogText kByExclude(kCliCatalog, "excluded by --exclude");
inline constexpr CatalogText kByExcludeFrom(kCliCatalog, "excluded by --exclude-from");
inline constexpr CatalogText kAsBuildOutput(kCliCatalog, "excluded as build output");
inline constexpr CatalogText kAsVersionControl(kCliCatalog, "excluded as version control");
inline constexpr CatalogText kByGitignore(kCliCatalog, "ignored by .gitignore");
inline constexpr CatalogText kNotRegularOne(kCliCatalog, "link or special file");
inline constexpr CatalogText kNotRegularMany(kCliCatalog, "links or special files");
inline constexpr CatalogText kNameRefusedOne(kCliCatalog, "name not converted");
inline constexpr CatalogText kNameRefusedMany(kCliCatalog, "names not converted");
inline constexpr CatalogText kUnlistedHint(kCliCatalog,
                                           "; --unlisted text converts unlisted text files");
inline constexpr CatalogText kUnlistedNoExtension(kCliCatalog, "unlisted type, no extension");
inline constexpr CatalogText kUnlistedType(kCliCatalog, "unlisted type %s");
inline constexpr CatalogText kExcludedBy(kCliCatalog, "excluded by %s");
inline constexpr CatalogText kNotRegular(kCliCatalog, "not a regular file");

// Usage errors of the command line.
inline constexpr CatalogText kBadAnswer(kCliCatalog,
                                        "--answer takes ask, all, convert, skip or cancel");
inline constexpr CatalogText kBadUnlisted(kCliCatalog, "--unlisted takes skip, copy or text");
inline constexpr CatalogText kBadExclude(kCliCatalog,
                                         "--exclude takes a pattern that names a path");
inline constexpr CatalogText kVcsBoth(kCliCatalog,
                                      "--include-vcs and --exclude-vcs exclude each other");
inline constexpr CatalogText kEmptySettings(kCliCatalog, "--settings takes a file name");
inline constexpr CatalogText kEmptyExcludeFrom(kCliCatalog, "--exclude-from takes a file name");
inline constexpr CatalogText kBadJobs(kCliCatalog, "--jobs takes a number from 1 to %d");
inline constexpr CatalogText kBadCodePage(
    kCliCatalog,
    "--code-page takes bytes or the number of a code page the system knows (932, 936, 949, 950, "
    "1252, ...)");
inline constexpr CatalogText kBadLang(kCliCatalog, "--lang takes ja or en");
inline constexpr CatalogText kListTypesAlone(kCliCatalog, "--list-types takes only --settings");
inline constexpr CatalogText kFromToRequired(kCliCatalog, "--from and --to are required");
inline constexpr CatalogText kFromToEmpty(kCliCatalog,
                                          "--from and --to take a name that is not empty");
inline constexpr CatalogText kFromToSeparator(
    kCliCatalog, "--from and --to take a name without a path separator");
inline constexpr CatalogText kNoPath(kCliCatalog, "no PATH given");
inline constexpr CatalogText kEmptyPath(kCliCatalog, "an empty PATH names no file");

}  // namespace zandrel::cli_text
