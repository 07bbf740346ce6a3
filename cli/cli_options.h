#pragma once

#include <optional>
#include <string>
#include <vector>

#include "drop/drop_options.h"
#include "platform/language.h"

namespace zandrel {

// How zandrel-cli answers the variant question.
enum class AnswerMode {
  kAsk,      // ask on stderr, read the answer from standard input
  kAll,      // always 6: every spelling replaced, none ending the file
  kConvert,  // always 6
  kSkip,     // always 7
  kCancel,   // always 2
};

// What zandrel-cli was asked to do.
enum class CliAction {
  kDrop,       // one drop of PATH...
  kListTypes,  // print the file-type table
  kHelp,
  kVersion,
};

// The most workers --jobs takes.
inline constexpr int kMaxJobs = 64;

// The command line, parsed.
struct CliOptions {
  CliAction action = CliAction::kDrop;
  std::string from, to;
  AnswerMode answer = AnswerMode::kAsk;
  std::string settings;  // the settings file to read; empty for the user's own
  bool dry_run = false;
  UnlistedRule unlisted = UnlistedRule::kSkip;
  std::vector<std::string> exclude;       // gitignore patterns, in their order
  std::vector<std::string> exclude_from;  // files of such patterns, one a line
  bool exclude_vcs = false;               // the default, accepted as before
  bool include_vcs = false;               // folders of version control copied whole, not left out
  bool exclude_build = false;             // AddBuildOutput's patterns
  bool gitignore = false;                 // the .gitignore files of the dropped tree
  bool remove_partial = false;            // remove what a stopped folder batch created
  bool forms = false;                // replace FROM's forms without separators and with '_' too
  bool title_case = false;           // FROM's title form becomes TO's without a question
  int jobs = 0;                      // files of a folder mirror at once; 0: DefaultJobs()
  LegacyText legacy;                 // the code page of text that is neither UTF-16 nor UTF-8
  std::optional<Language> language;  // --lang: the texts' language instead of the user's
  std::vector<std::string> paths;    // as given, not yet made absolute
};

// The outcome of parsing: the options, or the message of a usage error.
struct CliParse {
  CliOptions options;
  std::string usage_error;  // empty when the command line is valid
};

// Parses zandrel-cli's arguments (argv[0] is the program); checks every rule that needs no file.
CliParse ParseCli(int argc, const char* const* argv);

// The language the last valid --lang before "--" names, so that even a usage error is said in
// it; nullopt when none does.
std::optional<Language> LanguageOfArguments(int argc, const char* const* argv);

}  // namespace zandrel
