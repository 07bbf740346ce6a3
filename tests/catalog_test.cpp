// The texts' catalogs: every text in Japanese and English, the language the user's locale picks,
// and zandrel-cli saying one drop in both languages.
#include "platform/catalog.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/messages.h"
#include "drop/messages.h"
#include "engine/messages.h"
#include "platform/messages.h"
#include "platform/system_text.h"
#include "tests/support/catalog_check.h"
#include "tests/support/run_program.h"
#include "tests/support/scoped_language.h"
#include "tests/support/temp_dir.h"

namespace zandrel {
namespace {

using testing::CliPath;
using testing::IsAscii;
using testing::ProgramResult;
using testing::RunProgram;
using testing::ScopedTextLanguage;
using testing::TempDir;
using testing::WriteFile;

// The tests that go through the layers' texts loop over this table, so a layer whose catalog has
// no row here is checked by none of them. The `catalog` member is a reference bound to the catalog
// named in the row: nothing is copied, and its address is that of the layer's own object.
const struct {
  const char* name;
  const Catalog& catalog;
} kCatalogs[] = {{"platform", kPlatformCatalog},
                 {"engine", kEngineCatalog},
                 {"drop", kDropCatalog},
                 {"cli", kCliCatalog}};

TEST(Catalog, EachTextHasAJapaneseAndAnEnglishFormWithItsPlacesInOrder) {
  for (const auto& layer : kCatalogs) {
    // The checks run inside a helper shared by the catalogs, so the layer's name in the trace is
    // what tells which catalog a failure is about.
    SCOPED_TRACE(layer.name);
    testing::ExpectEveryTextInBothLanguages(layer.catalog);
  }
}

TEST(Catalog, JapaneseKeepsTheOriginalTextsAndEnglishIsEnglishThroughout) {
  for (const auto& layer : kCatalogs) {
    SCOPED_TRACE(layer.name);
    testing::ExpectOriginalJapaneseAndEnglishThroughout(layer.catalog);
  }
}

// Each listed text is compared with its written form first and then, under each chosen language,
// with the translation its catalog holds. The written form is the key throughout: it ties a
// constant to its entries in both lists.
TEST(Catalog, EveryTextOfTheLayersIsInItsCatalogAndReadsInTheChosenLanguage) {
  // The rows are kept by hand, grouped by header: a constant added to a messages.h is looked up by
  // this test only once it has a row. The name is there for the trace, since a text alone does not
  // say which constant it came from.
  const struct {
    const char* name;
    CatalogText text;
  } kTexts[] = {
      // platform/messages.h
      {"kCannotRead", platform_text::kCannotRead},
      {"kCannotWrite", platform_text::kCannotWrite},
      {"kCannotList", platform_text::kCannotList},
      {"kCannotCreateFolder", platform_text::kCannotCreateFolder},
      {"kCannotRemove", platform_text::kCannotRemove},
      {"kCannotConvert", platform_text::kCannotConvert},
      {"kCannotUse", platform_text::kCannotUse},
      {"kWroteNothing", platform_text::kWroteNothing},
      {"kChangedWhileRead", platform_text::kChangedWhileRead},
      {"kWouldWrite", platform_text::kWouldWrite},
      {"kWouldDelete", platform_text::kWouldDelete},
      {"kWouldRemove", platform_text::kWouldRemove},
      {"kWouldCopy", platform_text::kWouldCopy},
      {"kWouldCreate", platform_text::kWouldCreate},
      // engine/messages.h
      {"kSingleFileQuestion", engine_text::kSingleFileQuestion},
      {"kFolderQuestion", engine_text::kFolderQuestion},
      {"kAbortNotice", engine_text::kAbortNotice},
      {"kDestinationIsSource", engine_text::kDestinationIsSource},
      {"kCopiedUnchanged", engine_text::kCopiedUnchanged},
      {"kUtf32NotConverted", engine_text::kUtf32NotConverted},
      {"kUtf8AsBytes", engine_text::kUtf8AsBytes},
      {"kUtf16AsBytes", engine_text::kUtf16AsBytes},
      // drop/messages.h
      {"kLogHeader", drop_text::kLogHeader},
      {"kSkipLine", drop_text::kSkipLine},
      {"kUnconvertedLine", drop_text::kUnconvertedLine},
      {"kConvertedLine", drop_text::kConvertedLine},
      {"kAbandonedLine", drop_text::kAbandonedLine},
      {"kFolderHeader", drop_text::kFolderHeader},
      {"kFolderDoneLine", drop_text::kFolderDoneLine},
      {"kFolderRefusedLine", drop_text::kFolderRefusedLine},
      {"kFolderCancelledLine", drop_text::kFolderCancelledLine},
      {"kStoppedLine", drop_text::kStoppedLine},
      {"kClosingAbandoned", drop_text::kClosingAbandoned},
      {"kClosingDone", drop_text::kClosingDone},
      {"kEmptyNamesNotice", drop_text::kEmptyNamesNotice},
      {"kPathTooLongNotice", drop_text::kPathTooLongNotice},
      {"kFolderNotice", drop_text::kFolderNotice},
      {"kSeparatorInNamesNotice", drop_text::kSeparatorInNamesNotice},
      {"kMirrorIsSourceNotice", drop_text::kMirrorIsSourceNotice},
      {"kMirrorSameNamesNotice", drop_text::kMirrorSameNamesNotice},
      {"kMirrorSameNameNotice", drop_text::kMirrorSameNameNotice},
      {"kMirrorNotAFolderNotice", drop_text::kMirrorNotAFolderNotice},
      {"kMirrorNameRefusedNotice", drop_text::kMirrorNameRefusedNotice},
      {"kGitignoreCutNotice", drop_text::kGitignoreCutNotice},
      {"kNoNameReason", drop_text::kNoNameReason},
      {"kTwoSourcesReason", drop_text::kTwoSourcesReason},
      {"kReadAsFirstOne", drop_text::kReadAsFirstOne},
      {"kReadAsFirst", drop_text::kReadAsFirst},
      {"kReadAsNext", drop_text::kReadAsNext},
      {"kOutOfMemory", drop_text::kOutOfMemory},
      // cli/messages.h
      {"kProgressFiles", cli_text::kProgressFiles},
      {"kProgressFilesSoFar", cli_text::kProgressFilesSoFar},
      {"kProgressCreated", cli_text::kProgressCreated},
      {"kProgressRemoving", cli_text::kProgressRemoving},
      {"kAnswerPrompt", cli_text::kAnswerPrompt},
      {"kAnswerWritesLine", cli_text::kAnswerWritesLine},
      {"kMirrorQuestion", cli_text::kMirrorQuestion},
      {"kMirrorPrompt", cli_text::kMirrorPrompt},
      {"kOutputsExist", cli_text::kOutputsExist},
      {"kOutputsFirst", cli_text::kOutputsFirst},
      {"kOutputsQuestion", cli_text::kOutputsQuestion},
      {"kOutputsReplaced", cli_text::kOutputsReplaced},
      {"kNoAnswer", cli_text::kNoAnswer},
      {"kNotAnAnswer", cli_text::kNotAnAnswer},
      {"kVariantAnswers", cli_text::kVariantAnswers},
      {"kOverwriteAnswers", cli_text::kOverwriteAnswers},
      {"kUsage", cli_text::kUsage},
      {"kFormCountLine", cli_text::kFormCountLine},
      {"kReplacedLine", cli_text::kReplacedLine},
      {"kUnreadableSettings", cli_text::kUnreadableSettings},
      {"kNoSettingsFile", cli_text::kNoSettingsFile},
      {"kNoPatternFile", cli_text::kNoPatternFile},
      {"kTooManyPatterns", cli_text::kTooManyPatterns},
      {"kUnreadablePatterns", cli_text::kUnreadablePatterns},
      {"kNoCurrentFolder", cli_text::kNoCurrentFolder},
      {"kOutputLost", cli_text::kOutputLost},
      {"kCannotFind", cli_text::kCannotFind},
      {"kCommandLineUnreadable", cli_text::kCommandLineUnreadable},
      {"kArgumentUnspellable", cli_text::kArgumentUnspellable},
      {"kHelpHead", cli_text::kHelpHead},
      {"kHelpSettingsWindows", cli_text::kHelpSettingsWindows},
      {"kHelpSettingsPosix", cli_text::kHelpSettingsPosix},
      {"kHelpBeforeBuild", cli_text::kHelpBeforeBuild},
      {"kHelpAfterBuild", cli_text::kHelpAfterBuild},
      {"kHelpCodePageWindows", cli_text::kHelpCodePageWindows},
      {"kHelpCodePagePosix", cli_text::kHelpCodePagePosix},
      {"kHelpTail", cli_text::kHelpTail},
      {"kHalfWrittenMark", cli_text::kHalfWrittenMark},
      {"kHalfWrittenKept", cli_text::kHalfWrittenKept},
      {"kCreatedNothing", cli_text::kCreatedNothing},
      {"kCreatedList", cli_text::kCreatedList},
      {"kRemovedOne", cli_text::kRemovedOne},
      {"kKeptChanged", cli_text::kKeptChanged},
      {"kRemovedCount", cli_text::kRemovedCount},
      {"kWouldSkip", cli_text::kWouldSkip},
      {"kStaleRemoved", cli_text::kStaleRemoved},
      {"kMirrorOverwritten", cli_text::kMirrorOverwritten},
      {"kLeftOutOne", cli_text::kLeftOutOne},
      {"kLeftOutMany", cli_text::kLeftOutMany},
      {"kWithoutExtension", cli_text::kWithoutExtension},
      {"kByExclude", cli_text::kByExclude},
      {"kByExcludeFrom", cli_text::kByExcludeFrom},
      {"kAsBuildOutput", cli_text::kAsBuildOutput},
      {"kAsVersionControl", cli_text::kAsVersionControl},
      {"kByGitignore", cli_text::kByGitignore},
      {"kNotRegularOne", cli_text::kNotRegularOne},
      {"kNotRegularMany", cli_text::kNotRegularMany},
      {"kNameRefusedOne", cli_text::kNameRefusedOne},
      {"kNameRefusedMany", cli_text::kNameRefusedMany},
      {"kUnlistedHint", cli_text::kUnlistedHint},
      {"kUnlistedNoExtension", cli_text::kUnlistedNoExtension},
      {"kUnlistedType", cli_text::kUnlistedType},
      {"kExcludedBy", cli_text::kExcludedBy},
      {"kNotRegular", cli_text::kNotRegular},
      {"kBadAnswer", cli_text::kBadAnswer},
      {"kBadUnlisted", cli_text::kBadUnlisted},
      {"kBadExclude", cli_text::kBadExclude},
      {"kVcsBoth", cli_text::kVcsBoth},
      {"kEmptySettings", cli_text::kEmptySettings},
      {"kEmptyExcludeFrom", cli_text::kEmptyExcludeFrom},
      {"kBadJobs", cli_text::kBadJobs},
      {"kBadCodePage", cli_text::kBadCodePage},
      {"kBadLang", cli_text::kBadLang},
      {"kListTypesAlone", cli_text::kListTypesAlone},
      {"kFromToRequired", cli_text::kFromToRequired},
      {"kNoPath", cli_text::kNoPath},
      {"kEmptyPath", cli_text::kEmptyPath},
  };
  for (const auto& c : kTexts) {
    SCOPED_TRACE(c.name);
    // Outside the guards below, a text reads as it was written, passed through SystemText. From
    // the second row on, this also needs the previous row's guards to have put the language back,
    // because they had chosen Japanese and then English.
    EXPECT_EQ(c.text.view(), SystemText(c.text.written()));
    for (const Language language : {Language::kJapanese, Language::kEnglish}) {
      // The guard lives for one pass of the language loop, so view() must be called within this
      // body to read in `language`, and the choice ends before the next language is set.
      const ScopedTextLanguage chosen(language);
      const Catalog& catalog = *[&] {
        // The layers are searched in the order of kCatalogs, and the return leaves both loops at
        // the first entry with this written form.
        for (const auto& layer : kCatalogs) {
          for (const CatalogEntry& entry : layer.catalog.english) {
            if (entry.written == c.text.written()) return &layer.catalog;
          }
        }
        return static_cast<const Catalog*>(nullptr);
      }();
      ASSERT_NE(&catalog, nullptr) << "in no catalog";
      // The language decides only which list supplies the translation; the search below uses the
      // same written form in either.
      const std::span<const CatalogEntry> forms =
          language == Language::kJapanese ? catalog.japanese : catalog.english;
      bool found = false;
      for (const CatalogEntry& entry : forms) {
        // The loop goes on after a match: if a written form were listed twice, both entries would
        // be compared with the one view(), so two entries with different translations could not
        // both pass.
        if (entry.written != c.text.written()) continue;
        found = true;
        EXPECT_EQ(c.text.view(), SystemText(entry.translated));
      }
      // A text absent from the Japanese list would make the loop above compare nothing and pass;
      // this turns the gap into a failure.
      EXPECT_TRUE(found);
    }
  }
}

// The variables count in the order LC_ALL, LC_MESSAGES, LANG, and the first one that is neither
// unset nor empty settles the language, even when it names C. With LC_ALL "C" and LANG
// "ja_JP.UTF-8" the result is kAsWritten, but with LC_ALL "" the search moves on to LC_MESSAGES. A
// locale that is neither Japanese nor C or POSIX, such as de_DE, gets English.
TEST(Language, TheFirstLocaleVariableSetDecides) {
  const struct {
    const char* name;
    // nullptr stands for a variable that is not set and "" for one set to nothing; the rows expect
    // both to be passed over.
    const char *lc_all, *lc_messages, *lang;
    Language language;
  } kCases[] = {
      {"none", nullptr, nullptr, nullptr, Language::kAsWritten},
      {"all empty", "", "", "", Language::kAsWritten},
      {"C", nullptr, nullptr, "C", Language::kAsWritten},
      {"C.UTF-8", nullptr, nullptr, "C.UTF-8", Language::kAsWritten},
      {"C.utf8", nullptr, "C.utf8", nullptr, Language::kAsWritten},
      {"POSIX", "POSIX", nullptr, nullptr, Language::kAsWritten},
      {"ja_JP.UTF-8", nullptr, nullptr, "ja_JP.UTF-8", Language::kJapanese},
      {"ja", nullptr, "ja", nullptr, Language::kJapanese},
      {"en_US.UTF-8", nullptr, nullptr, "en_US.UTF-8", Language::kEnglish},
      {"de_DE", nullptr, nullptr, "de_DE.UTF-8", Language::kEnglish},
      {"LC_ALL over the rest", "en_GB.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8", Language::kEnglish},
      {"LC_MESSAGES over LANG", nullptr, "ja_JP.UTF-8", "en_US.UTF-8", Language::kJapanese},
      {"C in LC_ALL over ja", "C", nullptr, "ja_JP.UTF-8", Language::kAsWritten},
      {"an empty LC_ALL passes on", "", "C", "ja_JP.UTF-8", Language::kAsWritten},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LanguageOfLocaleVariables(c.lc_all, c.lc_messages, c.lang), c.language);
  }
}

// Unlike the locale variables, a list can leave the question open: null and "" give nullopt, which
// is different from kAsWritten. Only the first name between colons counts, so "en_US:ja_JP" is
// English. In ":ja" that first name is empty, and the result is kAsWritten rather than a move on
// to "ja".
TEST(Language, TheFirstNameOfGettextsListDecides) {
  const struct {
    const char* list;
    std::optional<Language> language;
  } kCases[] = {
      {nullptr, std::nullopt},
      {"", std::nullopt},
      {"C", Language::kAsWritten},
      {"ja", Language::kJapanese},
      {"ja_JP:en_US", Language::kJapanese},
      {"en_US:ja_JP", Language::kEnglish},
      {"fr", Language::kEnglish},
      {":ja", Language::kAsWritten},
  };
  for (const auto& c : kCases) {
    // A null list is shown as "null", so that its row can be told from the one with the empty
    // list.
    SCOPED_TRACE(c.list == nullptr ? "null" : c.list);
    EXPECT_EQ(LanguageOfLanguageList(c.list), c.language);
  }
}

// The whole name has to match, case included. "ja_JP" is refused here although the locale
// variables accept it as Japanese, and "C" is refused too, so a caller cannot get kAsWritten by
// naming it.
TEST(Language, OnlyJaAndEnAreNames) {
  EXPECT_EQ(ParseLanguageName("ja"), Language::kJapanese);
  EXPECT_EQ(ParseLanguageName("en"), Language::kEnglish);
  for (const char* other : {"", "C", "de", "JA", "ja_JP", "english"}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(ParseLanguageName(other), std::nullopt);
  }
}

// Splits at '\n' and drops the line ends. Empty lines in the middle are kept, but a final '\n'
// adds no empty line: "a\n\nb" gives "a", "" and "b", "a\n" gives just "a", and an empty text
// gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // `end` is set in the condition and used by the step, which moves `start` to just after the line
  // end found. The search stops at npos with `start` at the text not yet taken.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  // What is left here is a last line without a line end; it is kept, so output cut off in mid-line
  // still counts in the comparison.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// The place of each path of `lines` in `lines`: a line names the same path in both languages.
std::vector<std::string> PathsNamed(const std::vector<std::string>& lines,
                                    const std::vector<std::string>& paths) {
  std::vector<std::string> named;
  for (const std::string& line : lines) {
    // Holds the indices of the paths found in the line, in the order of `paths` and not of the
    // line, because the two languages may put the paths of a sentence in a different order. A line
    // with paths 0 and 2 gives "0 2 ".
    std::string which;
    for (std::size_t i = 0; i < paths.size(); ++i) {
      if (line.find(paths[i]) != std::string::npos) which += std::to_string(i) + " ";
    }
    // A line that names no path still adds an empty string, so the entries stay aligned with the
    // lines.
    named.push_back(which);
  }
  return named;
}

TEST(CliLanguage, JapaneseAndEnglishRunsOfOneDropSayTheSameLinesInTheSameOrder) {
  // The words between @ signs are placeholders, replaced below by paths in the temporary folder of
  // the run, which does not exist yet at this point.
  const std::vector<std::vector<std::string>> kDrops = {
      {"--answer", "all", "--exclude", "*.obj", "--dry-run", "@FOLDER@"},
      {"--answer", "all", "--exclude", "*.obj", "@FOLDER@"},
      {"--answer", "all", "@FILE@", "@MISSING@"},
      {"--answer", "bogus", "@FILE@"},
  };
  for (const auto& drop : kDrops) {
    SCOPED_TRACE(::testing::PrintToString(drop));
    // Index 0 holds the Japanese run and index 1 the English one, matching the --lang argument
    // built from `i`.
    ProgramResult runs[2];
    std::vector<std::string> paths;
    for (int i = 0; i < 2; ++i) {
      // Each language gets a tree of its own. The drop without --dry-run writes its output into
      // the folder, and a second run in the same place would meet that output and could say other
      // lines.
      const TempDir dir;
      WriteFile(dir / "MyApp/MyApp.cpp", "MyApp myapp MYAPP\n");
      WriteFile(dir / "MyApp/MyApp.obj", "MyApp\n");
      WriteFile(dir / "MyApp/README", "MyApp\n");
      WriteFile(dir / "MyApp.h", "MyApp\n");
      std::vector<std::string> argv = {CliPath(), "--lang", i == 0 ? "ja" : "en", "--from", "MyApp",
                                       "--to",    "NewTool"};
      // `arg` is a copy because the placeholder is overwritten in it; `drop` must keep its
      // placeholders for the second language.
      for (std::string arg : drop) {
        if (arg == "@FOLDER@") arg = dir / "MyApp";
        if (arg == "@FILE@") arg = dir / "MyApp.h";
        // No file of this name is written above, so the run is given a path that names nothing.
        if (arg == "@MISSING@") arg = dir / "gone.h";
        argv.push_back(arg);
      }
      runs[i] = RunProgram(argv);
      // The folder's own path differs between the two runs, so it is cut off below and only the
      // rest of each path is searched for. That makes the list the same after either pass, and the
      // one left by the last pass serves both outputs. The rest is matched anywhere in a line, so
      // MyApp.cpp is also found inside the dropped MyApp folder.
      paths = {dir / "MyApp.cpp", dir / "MyApp.obj", dir / "README", dir / "NewTool",
               dir / "gone.h"};
      for (std::string& path : paths) path = path.substr(dir.path().size());
    }
    const ProgramResult& ja = runs[0];
    const ProgramResult& en = runs[1];
    // Only agreement is asked for: the test does not fix which status a drop ends with.
    EXPECT_EQ(ja.status, en.status);
    // Standard output and standard error are compared separately, so a line that went to a
    // different stream in one language would be noticed.
    for (const auto& [ja_text, en_text] : {std::pair{ja.out, en.out}, std::pair{ja.err, en.err}}) {
      const std::vector<std::string> ja_lines = Lines(ja_text);
      const std::vector<std::string> en_lines = Lines(en_text);
      EXPECT_EQ(ja_lines.size(), en_lines.size()) << ja_text << "\n----\n" << en_text;
      EXPECT_EQ(PathsNamed(ja_lines, paths), PathsNamed(en_lines, paths));
      EXPECT_TRUE(IsAscii(en_text)) << en_text;
      // An empty stream has no character that could show its language. For the others this proves
      // that --lang ja took effect; two English runs would pass all the comparisons above.
      if (!ja_text.empty()) {
        EXPECT_FALSE(IsAscii(ja_text)) << ja_text;
      }
    }
  }
}

}  // namespace
}  // namespace zandrel
