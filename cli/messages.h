#pragma once

#include <string_view>

#include "platform/system_text.h"

namespace zandrel::cli_text {

inline constexpr std::string_view kProgram = "zandrel-cli";
inline constexpr std::string_view kNoticePrefix = "zandrel-cli: ";
// The progress line on a terminal, after kNoticePrefix: files done, files listed, the percentage
// and what was created; the total grows ("+") until every folder is listed.
inline constexpr std::string_view kProgressFiles = "files %s/%s (%s%), %s created ...";
inline constexpr std::string_view kProgressFilesSoFar =
    "files %s/%s+ (%s%, still listing folders), %s created ...";
inline constexpr std::string_view kProgressCreated = "%s created ...";
// The progress line while --remove-partial removes what a stopped batch created.
inline constexpr std::string_view kProgressRemoving = "removing %s/%s (%s%) ...";
// In the system code page, like the questions it follows.
inline const std::string_view kAnswerPrompt =
    SystemText("[a] 全置換  [y] 変換  [n] 無変換  [c] ｷｬﾝｾﾙ  [A] 全ファイルで全置換 ? ");
// Between a variant's question and the answers: what the answers write, TO (or its form) and
// the variant, each in the system code page.
inline constexpr std::string_view kAnswerWritesLine =
    "  a, y, A write \"%s\"; n keeps \"%s\"; c cancels\n";
// After the path of an existing mirror folder, in ask mode; then the answers of kMirrorPrompt.
inline constexpr std::string_view kMirrorQuestion =
    " exists already: write into it, overwriting the files it holds?";
inline const std::string_view kMirrorPrompt = SystemText("[y] 上書き  [c] ｷｬﾝｾﾙ ? ");
// Before a dropped file replaces an existing "$" file: kOutputsExist, the count, kOutputsFirst,
// the first of them, then kOutputsQuestion (ask mode, with the answers of kMirrorPrompt) or
// kOutputsReplaced (the other modes).
inline constexpr std::string_view kOutputsExist = "existing \"$\" files: ";
inline constexpr std::string_view kOutputsFirst = ", the first ";
inline constexpr std::string_view kOutputsQuestion = ": replace them?";
inline constexpr std::string_view kOutputsReplaced = ": they are replaced";
// Between the spelling asked about and what it becomes, on the line after the question.
inline const std::string_view kReplacementArrow = SystemText(" → ");
// Said when standard input ends before a question is answered: the question is cancelled.
inline constexpr std::string_view kNoAnswer =
    "no answer on standard input: cancelled; --answer MODE decides without asking";
// Said after a line that is no answer, followed by the answers the question takes; then the
// answers are shown again.
inline constexpr std::string_view kNotAnAnswer = "not an answer: answer ";
inline constexpr std::string_view kVariantAnswers = "a, y, n, c or A";
inline constexpr std::string_view kOverwriteAnswers = "y or c";
inline constexpr std::string_view kUsage =
    "usage: zandrel-cli --from FROM --to TO [--answer MODE] [--settings FILE] [-n|--dry-run]\n"
    "                   [--unlisted skip|copy|text] [--exclude PATTERN]...\n"
    "                   [--exclude-from FILE]... [--exclude-build] [--include-vcs] [--gitignore]\n"
    "                   [--remove-partial] [--forms] [--title-case] [-j|--jobs N]\n"
    "                   [--code-page N|bytes] [--] PATH...\n"
    "       zandrel-cli --list-types [--settings FILE]\n"
    "       zandrel-cli -h|--help | -V|--version\n";
// The line after a usage error's own.
inline constexpr std::string_view kTryHelp = "Try 'zandrel-cli --help' for more information.";

// After a drop with --forms, one line per form of FROM: the form, how many were replaced, and of
// those how many in names and how many in contents.
inline const std::string_view kFormCountLine = SystemText("形式 %s: %s 件 (名前 %s, 内容 %s)");

// After a folder batch into a mirror that existed: of the files written, those that replaced one
// it held and those it did not hold before.
inline constexpr std::string_view kReplacedLine =
    "%s files replaced in the existing mirror, %s created";

// Followed by the path and the system's reason when a settings file exists but cannot be read.
inline constexpr std::string_view kUnreadableSettings = "cannot read the settings file";

// Followed by the path and the system's reason when --settings names no file (a usage error).
inline constexpr std::string_view kNoSettingsFile = "--settings names no file:";

// Followed by the path and the system's reason when --exclude-from names no file (a usage error).
inline constexpr std::string_view kNoPatternFile = "--exclude-from names no file:";

// The --exclude-from file, and the most patterns one may hold (a usage error past them).
inline constexpr std::string_view kTooManyPatterns =
    "--exclude-from %s holds more than %d patterns";

// Followed by the path and the system's reason when a file of patterns cannot be read.
inline constexpr std::string_view kUnreadablePatterns = "cannot read the pattern file";

// Followed by the system's reason when relative paths cannot be resolved.
inline constexpr std::string_view kNoCurrentFolder = "cannot tell the current folder";

// Followed by the system's reason when the log or the plan could not be written to stdout.
inline constexpr std::string_view kOutputLost = "cannot write to standard output";

}  // namespace zandrel::cli_text
