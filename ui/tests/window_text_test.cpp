// What the window says and keeps, without a window: the summary after a drop, failures in the
// program's words, and section Options of the settings file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "drop/file_workers.h"
#include "platform/default_platform.h"
#include "platform/system_text.h"
#include "settings/options_file.h"
#include "settings/settings_file.h"
#include "tests/support/catalog_check.h"
#include "tests/support/scoped_language.h"
#include "tests/support/temp_dir.h"
#include "ui/drop_summary.h"
#include "ui/failure_text.h"
#include "ui/messages.h"
#include "ui/window_drop_options.h"

namespace zandrel::ui {
namespace {

using zandrel::testing::ReadFile;
using zandrel::testing::WriteFile;

// Each row feeds the summary its left-out files first and then its remarks, and compares the whole
// text, line ends included. The order of the lines is therefore part of what is checked.
TEST(DropSummary, OneLinePerKindWithTheHintWhenUnlistedFilesWereLeftOut) {
  using R = LeftOutReason;
  // In the second row four files give three lines: .vcxproj was reported twice and counts 2,
  // .filters counts 1, and the file without an extension comes last though it was reported second.
  // Excluded files are counted together whatever their pattern: *.obj and .git/ give one line with
  // 2.
  const struct {
    const char* what;
    // What the string means depends on the reason: the extension with its dot for an unlisted file
    // (empty for none), the matching pattern for an excluded one, and empty for the other two.
    std::vector<std::pair<R, std::string>> left_out;
    // A remark's own wording does not reach the summary: the kind chooses the line and the path
    // names the first file, with ほか added when there are more. Lines follow a fixed order of
    // kinds, so d.rc stands before e.xml though it was reported after it.
    std::vector<FileRemark> remarks;
    // Control bytes from names must show as text, or a file name could break the line: the byte
    // 0x0A becomes the four characters \x0A. The \r\n at the end of each line are real line ends.
    std::string expected;
  } cases[] = {
      {"nothing", {}, {}, ""},
      {"unlisted types and no extension",
       {{R::kUnlisted, ".vcxproj"},
        {R::kUnlisted, ""},
        {R::kUnlisted, ".filters"},
        {R::kUnlisted, ".vcxproj"}},
       {},
       "#対象外# 4 個のファイル(フォルダ)は変換もコピーもしていません\r\n"
       " 一覧にない拡張子 .vcxproj: 2 個\r\n"
       " 一覧にない拡張子 .filters: 1 個\r\n"
       " 拡張子のないファイル: 1 個\r\n"
       " ※ オプション「一覧にない拡張子のテキストも変換する」で変換\r\n"},
      {"excluded, links and names: no hint",
       {{R::kExcluded, "*.obj"},
        {R::kNotRegular, ""},
        {R::kExcluded, ".git/"},
        {R::kNameRefused, ""}},
       {},
       "#対象外# 4 個のファイル(フォルダ)は変換もコピーもしていません\r\n"
       " 除外パターンに一致: 2 個\r\n"
       " リンク・特殊ファイル: 1 個\r\n"
       " 名前を変換できないもの: 1 個\r\n"},
      {"remarks by kind, the first file named",
       {},
       {{RemarkKind::kUtf32Copied, "/p/a.rc", "UTF-32 text is not converted; copied unchanged"},
        {RemarkKind::kUtf16Copied, "/p/b.rc",
         "UTF-16 text out of step at byte 6 (a byte missing or extra, or the other byte order); "
         "copied unchanged"},
        {RemarkKind::kUtf32Copied, "/p/c.rc", "UTF-32 text is not converted; copied unchanged"},
        {RemarkKind::kUtf8AsBytes, "/p/e.xml",
         "TO is no text of the system code page; its UTF-8 text was converted as bytes"},
        {RemarkKind::kUtf16AsBytes, "/p/d.rc",
         "TO is no text of the system code page; its UTF-16 text was converted as bytes"}},
       "#未変換# 5 個のファイルは文字コードのとおりには変換していません\r\n"
       " UTF-32 のため変換せずにコピー: 2 個 (/p/a.rc ほか)\r\n"
       " UTF-16 が乱れているため変換せずにコピー: 1 個 (/p/b.rc)\r\n"
       " UTF-16 をバイト列として変換: 1 個 (/p/d.rc)\r\n"
       " UTF-8 をバイト列として変換: 1 個 (/p/e.xml)\r\n"},
      {"names and extensions with control bytes, escaped",
       {{R::kUnlisted, ".q\x1b[2k\n"}},
       {{RemarkKind::kUtf32Copied, "/p/a\r\nb.rc", "UTF-32 text is not converted"}},
       "#対象外# 1 個のファイル(フォルダ)は変換もコピーもしていません\r\n"
       " 一覧にない拡張子 .q\\x1B[2k\\x0A: 1 個\r\n"
       " ※ オプション「一覧にない拡張子のテキストも変換する」で変換\r\n"
       "#未変換# 1 個のファイルは文字コードのとおりには変換していません\r\n"
       " UTF-32 のため変換せずにコピー: 1 個 (/p/a\\x0D\\x0Ab.rc)\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new summary for each row, since counts add up over its life.
    DropSummary summary;
    for (const auto& [reason, detail] : c.left_out) summary.LeftOut(reason, detail);
    for (const FileRemark& remark : c.remarks) summary.Remark(remark);
    // empty() and Lines() have to agree: only the row that reports nothing expects no text.
    EXPECT_EQ(summary.empty(), c.expected.empty());
    EXPECT_EQ(summary.Lines(), c.expected);
  }
}

// The action of the Status chooses the sentence around the path; the reason follows after a colon.
// A default Status, which is no failure, gives an empty text.
TEST(FailureText, TheProgramsWordsAroundTheReason) {
  // The code alone does not settle the wording of the reason: kNotRegularFile stands for both "not
  // a regular file" and "is a folder", and "not a folder" arrives as kSystem. Other reasons from
  // the system, such as "No space left on device", pass through as they came.
  const struct {
    Status failure;
    std::string expected;
  } cases[] = {
      {Status(FsAction::kRead, FsCode::kSystem, "/p/a.txt", "許可されていない操作です"),
       "/p/a.txt を読めません: 許可されていない操作です"},
      {Status(FsAction::kWrite, FsCode::kSystem, "/p/$a.txt", "No space left on device"),
       "/p/$a.txt を書き込めません: No space left on device"},
      {Status(FsAction::kList, FsCode::kNotFound, "/p/d", "No such file or directory"),
       "フォルダ /p/d の中を読めません: No such file or directory"},
      {Status(FsAction::kCreateFolder, FsCode::kSystem, "/p/New", "Read-only file system"),
       "フォルダ /p/New を作成できません: Read-only file system"},
      {Status(FsAction::kRemove, FsCode::kSystem, "/p/New", "Directory not empty"),
       "/p/New を削除できません: Directory not empty"},
      // The core's own reasons are said in the window's words.
      {Status(FsAction::kWrite, FsCode::kSameFile, "/p/a.cpp", "the destination is the source"),
       "/p/a.cpp を書き込めません: 変換元と同じファイルです"},
      {Status(FsAction::kRead, FsCode::kNotRegularFile, "/p/fifo", "not a regular file"),
       "/p/fifo を読めません: 通常のファイルではありません"},
      {Status(FsAction::kWrite, FsCode::kNotRegularFile, "/p/$d", "is a folder"),
       "/p/$d を書き込めません: フォルダです"},
      {Status(FsAction::kCreateFolder, FsCode::kExists, "/p/New", "File exists"),
       "フォルダ /p/New を作成できません: 既にあります"},
      {Status(FsAction::kList, FsCode::kSystem, "/p/f", "not a folder"),
       "フォルダ /p/f の中を読めません: フォルダではありません"},
      // One line, whatever the path and the reason hold.
      {Status(FsAction::kWrite, FsCode::kSystem, "/p/a\r\n\x1b[1A\x7f", "bad\tname"),
       "/p/a\\x0D\\x0A\\x1B[1A\\x7F を書き込めません: bad\\x09name"},
      {Status(), ""},
  };
  for (const auto& c : cases) {
    // Names the row by the status's own text, as the table has no separate label.
    SCOPED_TRACE(c.failure.ToString());
    EXPECT_EQ(FailureText(c.failure), c.expected);
  }
}

// Turns each set of menu choices into the options of a drop and checks the exclusions by their
// effect on sample folders, not by the list of patterns.
TEST(WindowDropOptions, TheMenusChoicesAsTheDropTakesThem) {
  const struct {
    const char* what;
    // The rows fill this structure by position, so a field added or moved in WindowOptions changes
    // what they mean, possibly without a compile error.
    WindowOptions options;
    UnlistedRule unlisted;
    // The user's patterns come after the built-in ones and the last match wins: with build output
    // excluded, "!Debug/" takes Debug back while Release stays out. An empty list checks no
    // folder.
    std::vector<std::pair<std::string, bool>> excluded;  // a folder's relative path, left out
    // Rows that leave this out expect the default rule. The last row does so on purpose: code page
    // 77777 is not available, so the choice falls back to the default and is not an error.
    LegacyText legacy = {};
  } cases[] = {
      {"the defaults",
       {},
       UnlistedRule::kSkip,
       {{".git", true}, {"sub/.svn", true}, {"Debug", false}}},
      {"text and VCS copied",
       {UnlistedChoice::kText, true, false, {}, false, {}, {}},
       UnlistedRule::kText,
       {{".git", false}, {"sub/.svn", false}, {"Debug", false}}},
      {"copy and build output",
       {UnlistedChoice::kCopy, false, true, {}, false, {}, {}},
       UnlistedRule::kCopy,
       {{".git", true}, {"Debug", true}, {"x64", true}}},
      {"patterns, a later one taking a path back",
       {UnlistedChoice::kSkip, false, true, {"keep/", "!Debug/"}, false, {}, {}},
       UnlistedRule::kSkip,
       {{"keep", true}, {"Debug", false}, {"Release", true}}},
      {"a code page named",
       {UnlistedChoice::kSkip, false, false, {}, false, "1252", {}},
       UnlistedRule::kSkip,
       {},
       LegacyText::Named(CodePage::SingleByte(1252))},
      {"bytes",
       {UnlistedChoice::kSkip, false, false, {}, false, "bytes", {}},
       UnlistedRule::kSkip,
       {},
       {LegacyText::Rule::kBytes, {}}},
      {"a code page the system lacks",
       {UnlistedChoice::kSkip, false, false, {}, false, "77777", {}},
       UnlistedRule::kSkip,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const DropOptions drop = ToDropOptions(c.options);
    EXPECT_EQ(drop.unlisted, c.unlisted);
    EXPECT_EQ(drop.jobs, DefaultJobs());  // the command line's default
    EXPECT_EQ(drop.legacy.rule, c.legacy.rule);
    EXPECT_EQ(drop.legacy.named.number(), c.legacy.named.number());
    // The same for every row; the other value is checked on its own after the loop.
    EXPECT_EQ(drop.title, TitleCase::kVariant);
    for (const auto& [path, excluded] : c.excluded) {
      // Only whether there is a match counts here: a folder taken back by a "!" pattern must give
      // no value, just like one that no pattern names.
      EXPECT_EQ(drop.exclude.Match(path, true).has_value(), excluded) << path;
    }
  }
  WindowOptions title;
  title.title_case = true;
  EXPECT_EQ(ToDropOptions(title).title, TitleCase::kReplaced);
}

// Load and Save each open their own store on the same path, so what a test reads back has been
// through the file and is not left over in memory.
class OptionsFile : public ::testing::Test {
 protected:
  // The store is dereferenced unchecked: opening must give one even when the file does not exist,
  // as in the first row of the next test.
  WindowOptions Load() { return LoadOptions(*OpenSettingsStore(path_).store); }
  bool Save(const WindowOptions& options) {
    auto store = OpenSettingsStore(path_).store;
    // Flush runs only if every option was accepted, and true means that both steps worked.
    return WriteOptions(*store, options) && store->Flush();
  }
  // Must stay declared before path_, which is built from it: members are initialized in the order
  // of their declaration.
  zandrel::testing::TempDir dir_;
  std::string path_ = dir_ / "Zandrel.ini";
};

TEST_F(OptionsFile, MissingOrUnknownValuesGiveTheTablesRules) {
  // In the third row "yes" and "2" must not be taken as true, and the pattern in exclude1 must not
  // be read, because the count beside it, -3, is no valid one.
  const struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"no file", ""},
      {"no section", "[Rename]\r\nfrom=A\r\n"},
      {"values it does not know",
       "[Options]\r\nunlisted=everything\r\ninclude_vcs=yes\r\nexclude_build=2\r\n"
       "exclude_patterns=-3\r\nexclude1=*.obj\r\n"},
      {"a language it does not know", "[Options]\r\nlanguage=de\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The folder is shared by all rows, so the row without a file only works as the first: later
    // rows leave their file behind for the next one to overwrite.
    if (!c.file.empty()) WriteFile(path_, c.file);
    // Compares the whole structure, so one bad value may not disturb any other field either.
    EXPECT_EQ(Load(), WindowOptions{});
  }
}

// Saves three times over the same file, so that each save has to replace what the one before it
// left, not merely add to it.
TEST_F(OptionsFile, EveryChoiceComesBackAndFewerPatternsLeaveNoneBehind) {
  // Holds a comment and two sections that are not the options' own; the checks at the end need
  // them unchanged and still first in the file.
  WriteFile(path_, "; mine\r\n[Rename]\r\nfrom=MyApp\r\n[Files]\r\ncpp=3\r\n");
  WindowOptions options;
  options.unlisted = UnlistedChoice::kCopy;
  options.include_vcs = true;
  // Three patterns now and one in the last save: the second and third must then vanish from the
  // file.
  options.exclude_patterns = {"*.obj", "Debug/", "!keep.obj"};
  options.code_page = "936";
  options.language = "en";
  ASSERT_TRUE(Save(options));
  EXPECT_EQ(Load(), options);
  options.code_page.clear();  // back to the default: the key is emptied, not left at 936
  options.language = "ja";
  ASSERT_TRUE(Save(options));
  EXPECT_EQ(Load(), options);
  // Turns the choices the other way, so that true goes back to false as well as false to true.
  options.unlisted = UnlistedChoice::kText;
  options.include_vcs = false;
  options.exclude_build = true;
  options.exclude_patterns = {"x64/"};
  options.title_case = true;
  ASSERT_TRUE(Save(options));
  EXPECT_EQ(Load(), options);
  // Reads the raw text, because a leftover entry beyond the saved number of patterns could stay
  // unnoticed through Load.
  const std::string ini = ReadFile(path_);
  EXPECT_EQ(ini.find("Debug/"), std::string::npos) << ini;
  EXPECT_EQ(ini.find("keep"), std::string::npos) << ini;
  // The other sections are as they were, and read as before.
  EXPECT_EQ(
      ini.rfind("; mine\r\n[Rename]\r\nfrom=MyApp\r\n[Files]\r\ncpp=3\r\n\r\n[Options]\r\n", 0), 0u)
      << ini;
  // Reads the other sections through the program's own loader too: the single line cpp=3 must
  // still give exactly one file type.
  const Settings settings = LoadSettings(*OpenSettingsStore(path_).store);
  EXPECT_EQ(settings.from, "MyApp");
  EXPECT_EQ(settings.file_types.count, 1);
}

// Checks the catalog as a whole first, then each constant by name. The second part finds a
// constant whose text no longer equals any entry, which a walk over the catalog alone cannot see.
TEST(UiCatalog, EachTextIsInTheCatalogInBothLanguagesAndReadsInTheChosenOne) {
  zandrel::testing::ExpectEveryTextInBothLanguages(kUiCatalog);
  zandrel::testing::ExpectOriginalJapaneseAndEnglishThroughout(kUiCatalog);
  // Kept by hand: a new text of the window is checked for its entry only once it has a row here or
  // in the similar table of the window language test.
  const struct {
    const char* name;
    CatalogText text;
  } kTexts[] = {
      {"kMirrorExists", ui_text::kMirrorExists},
      {"kMirrorOverwrite", ui_text::kMirrorOverwrite},
      {"kOutputsExist", ui_text::kOutputsExist},
      {"kOutputsOverwrite", ui_text::kOutputsOverwrite},
      {"kCreatedHeading", ui_text::kCreatedHeading},
      {"kCreatedFolder", ui_text::kCreatedFolder},
      {"kCreatedFile", ui_text::kCreatedFile},
      {"kCreatedHalfWritten", ui_text::kCreatedHalfWritten},
      {"kCreatedNothing", ui_text::kCreatedNothing},
      {"kCreatedKept", ui_text::kCreatedKept},
      {"kCreatedRemoved", ui_text::kCreatedRemoved},
      {"kCreatedChanged", ui_text::kCreatedChanged},
      {"kPartialExisted", ui_text::kPartialExisted},
      {"kCannotRead", ui_text::kCannotRead},
      {"kCannotWrite", ui_text::kCannotWrite},
      {"kCannotList", ui_text::kCannotList},
      {"kCannotCreateFolder", ui_text::kCannotCreateFolder},
      {"kCannotRemove", ui_text::kCannotRemove},
      {"kCannotConvert", ui_text::kCannotConvert},
      {"kCannotUse", ui_text::kCannotUse},
      {"kReasonSameFile", ui_text::kReasonSameFile},
      {"kReasonNotRegular", ui_text::kReasonNotRegular},
      {"kReasonFolder", ui_text::kReasonFolder},
      {"kReasonExists", ui_text::kReasonExists},
      {"kSummaryReplaced", ui_text::kSummaryReplaced},
      {"kSummaryLeftOut", ui_text::kSummaryLeftOut},
      {"kSummaryUnlisted", ui_text::kSummaryUnlisted},
      {"kSummaryNoExtension", ui_text::kSummaryNoExtension},
      {"kSummaryExcluded", ui_text::kSummaryExcluded},
      {"kSummaryNotRegular", ui_text::kSummaryNotRegular},
      {"kSummaryNameRefused", ui_text::kSummaryNameRefused},
      {"kSummaryUnlistedHint", ui_text::kSummaryUnlistedHint},
      {"kSummaryRemarks", ui_text::kSummaryRemarks},
      {"kRemarkUtf32", ui_text::kRemarkUtf32},
      {"kRemarkUnsound", ui_text::kRemarkUnsound},
      {"kRemarkAsBytes", ui_text::kRemarkAsBytes},
      {"kRemarkUtf8AsBytes", ui_text::kRemarkUtf8AsBytes},
      {"kRemarkCodePageCopied", ui_text::kRemarkCodePageCopied},
      {"kRemarkFirstOfMany", ui_text::kRemarkFirstOfMany},
      {"kSummaryEncodings", ui_text::kSummaryEncodings},
      {"kSummaryEncodingCount", ui_text::kSummaryEncodingCount},
      {"kSummaryEncodingSeparator", ui_text::kSummaryEncodingSeparator},
      {"kEncodingBytes", ui_text::kEncodingBytes},
      {"kEncodingCodePage", ui_text::kEncodingCodePage},
      {"kSummaryStaleTemporaries", ui_text::kSummaryStaleTemporaries},
      {"kFailuresNotice", ui_text::kFailuresNotice},
      {"kMoreFailures", ui_text::kMoreFailures},
      {"kSettingsUnreadable", ui_text::kSettingsUnreadable},
      {"kSettingsNotSaved", ui_text::kSettingsNotSaved},
      {"kHelp", ui_text::kHelp},
      {"kUnknownOption", ui_text::kUnknownOption},
      {"kUsage", ui_text::kUsage},
  };
  for (const auto& c : kTexts) {
    SCOPED_TRACE(c.name);
    // Runs before English is chosen, so it expects the written form. The guard below ends with
    // each pass, which gives the next row the same start.
    EXPECT_EQ(c.text.view(), SystemText(c.text.written()));
    const zandrel::testing::ScopedTextLanguage english(Language::kEnglish);
    // Looks for the entry by its text, not by its position, so the order of the catalog does not
    // matter.
    const auto found =
        std::find_if(kUiCatalog.english.begin(), kUiCatalog.english.end(),
                     [&](const CatalogEntry& e) { return e.written == c.text.written(); });
    // The iterator is dereferenced on the next line, so a missing entry has to end the test here.
    ASSERT_NE(found, kUiCatalog.english.end()) << "not in the catalog";
    // The same object as above now has to read in English, which shows that the language is looked
    // up at each reading.
    EXPECT_EQ(c.text.view(), SystemText(found->translated));
  }
}

}  // namespace
}  // namespace zandrel::ui
