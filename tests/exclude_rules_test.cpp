/*
 * Pins down how paths are left out of a drop, from a single glob up to the line that reports the
 * totals. Glob cases call `GlobMatch` directly; rule cases fill an `ExcludeRules` with `Add` or
 * `AddGitignore` and compare what `Match` reports, mostly through `ExpectMatches`. The order of
 * the adding calls is part of what is tested, since a later pattern can undo an earlier one and a
 * .gitignore can displace those before it. The last tests cover the text check on file contents,
 * which needs real files in a temporary folder, and the tally that words the reasons.
 */
#include "drop/exclude_rules.h"

#include <gtest/gtest.h>

#include <span>

#include "cli/left_out_tally.h"
#include "drop/text_sniff.h"
#include "platform/default_platform.h"
#include "tests/support/temp_dir.h"

namespace zandrel {
namespace {

// A path below the dropped folder and the pattern that leaves it out (null: it stays in).
struct MatchCase {
  // Separated by '/', with no '/' at the end even for a folder; `folder` carries that instead.
  std::string relative;
  bool folder;
  // Borrowed, so a pattern built at run time has to outlive the case. For a .gitignore pattern
  // this is the reported form with the file in front, such as "sub/.gitignore: *.o".
  const char* pattern;
};

// Checks each of `cases` against `rules`.
void ExpectMatches(const ExcludeRules& rules, std::span<const MatchCase> cases) {
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(c.relative + (c.folder ? " (folder)" : " (file)"));
    const auto matched = rules.Match(c.relative, c.folder);
    if (c.pattern == nullptr) {
      // The message is evaluated only when the check fails, which is when `matched` holds a value
      // to dereference.
      EXPECT_FALSE(matched) << *matched;
    } else {
      // ASSERT, because the next line dereferences `matched`. It returns from this helper alone:
      // the remaining cases are skipped, but the calling test goes on.
      ASSERT_TRUE(matched);
      // Compared as a string view so that the characters count and not the address of the literal.
      EXPECT_EQ(*matched, std::string_view(c.pattern));
    }
  }
}

TEST(GlobMatch, FollowsGitignoreWildcards) {
  const struct {
    const char* glob;
    const char* text;
    bool match;
  } kCases[] = {
      {"*.obj", "a.obj", true},
      {"*.obj", "a.obj.txt", false},
      {"*.obj", "sub/a.obj", false},  // '*' never crosses '/'
      {"a?c", "abc", true},
      {"a?c", "a/c", false},
      {"[a-c]x", "bx", true},
      {"[!a-c]x", "bx", false},
      {"[!a-c]x", "dx", true},
      {"[^a]x", "bx", true},
      {"[]]x", "]x", true},
      {"[x", "[x", true},  // an open class is a plain '['
      {"\\*x", "*x", true},
      {"\\*x", "ax", false},
      {"**/x64", "x64", true},
      {"**/x64", "a/b/x64", true},
      {"**/x64", "a/bx64", false},
      {"a/**", "a/b/c", true},
      {"a/**", "a", false},
      {"a/**/b", "a/b", true},
      {"a/**/b", "a/x/y/b", true},
      {"a/**/b", "a/xb", false},
      {"a**b", "axxb", true},
      {"", "", true},
      {"*", "", true},
      {"*x*y", "axbxcy", true},
      {"*x*y", "axbxc", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.glob) + " ~ " + c.text);
    EXPECT_EQ(GlobMatch(c.glob, c.text), c.match);
  }
}

TEST(GlobMatch, ManyDoubleStarsOnADeepPath) {
  // Eight "**/" against 41 folders: every way of spreading the folders over them is one path.
  std::string glob;
  for (int i = 0; i < 8; ++i) glob += "**/";
  std::string folders;
  for (int i = 0; i < 41; ++i) folders += "d" + std::to_string(i % 3) + "/";
  const struct {
    std::string glob;
    std::string text;
    bool match;
  } kCases[] = {
      {glob + "x", folders + "y", false},
      {glob + "x", folders + "x", true},
      {glob + "x", "x", true},
      {glob + "d0/*/x", folders + "x", true},  // the 40th folder is d0, the 41st d1
      {glob + "d2/*/x", folders + "x", false},
      {glob + "d?/**/d9/x", folders + "x", false},
      {"a/" + glob + "b/" + glob + "c", "a/" + folders + "b/" + folders + "c", true},
      {"a/" + glob + "b/" + glob + "c", "a/" + folders + "b/" + folders + "cc", false},
      {glob + "*z*z*z*z*", folders + "zzz", false},
      {glob + "*z*z*z*", folders + "azbzcz", true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.glob + " ~ " + c.text);
    EXPECT_EQ(GlobMatch(c.glob, c.text), c.match);
  }
  ExcludeRules rules;
  // Kept in a named string because the cases below hold its `c_str()`. The closing '/' limits the
  // pattern to folders and is part of the text reported for a match.
  const std::string folder_pattern = glob + "x/";
  ASSERT_TRUE(rules.Add(folder_pattern));
  const MatchCase kMatches[] = {
      {folders + "x", true, folder_pattern.c_str()},
      {folders + "x", false, nullptr},
      {folders + "y", true, nullptr},
  };
  ExpectMatches(rules, kMatches);
}

TEST(ExcludeRules, AnchorsFoldersAndNegations) {
  ExcludeRules rules;
  // "!keep.obj" has to come after "*.obj" to take the file back in, as the last matching pattern
  // decides.
  for (const char* pattern : {"*.obj", "Debug/", "/build/", "**/x64/", "docs/*.tmp", "!keep.obj"}) {
    ASSERT_TRUE(rules.Add(pattern)) << pattern;
  }
  // A pattern that names no path is refused with false: nothing is left of "!" or "/" once the
  // sign or the slash is taken off.
  EXPECT_FALSE(rules.Add(""));
  EXPECT_FALSE(rules.Add("!"));
  EXPECT_FALSE(rules.Add("/"));
  const MatchCase kCases[] = {
      {"a.obj", false, "*.obj"},
      {"src/deep/a.obj", false, "*.obj"},
      {"keep.obj", false, nullptr},  // taken back in by the later pattern
      {"Debug", true, "Debug/"},
      {"src/Debug", true, "Debug/"},
      {"Debug", false, nullptr},  // a file named Debug stays
      {"build", true, "/build/"},
      {"src/build", true, nullptr},  // anchored at the dropped folder
      {"x64", true, "**/x64/"},
      {"a/b/x64", true, "**/x64/"},
      {"docs/a.tmp", false, "docs/*.tmp"},
      {"src/docs/a.tmp", false, nullptr},  // an inner '/' anchors too
      {"src/main.cpp", false, nullptr},
  };
  ExpectMatches(rules, kCases);
}

TEST(ExcludeRules, VersionControlFolders) {
  ExcludeRules rules;
  AddVersionControlFolders(rules);
  // .git is listed without a closing '/', so it matches a file as well as a folder; the others
  // match folders only. Names are compared whole, which keeps .github and .gitignore in.
  const MatchCase kCases[] = {
      {".git", true, ".git"},   {".svn", true, ".svn/"},    {".hg", true, ".hg/"},
      {".bzr", true, ".bzr/"},  {"CVS", true, "CVS/"},      {"sub/.git", true, ".git"},
      {".git", false, ".git"},  // a work tree's link file
      {".svn", false, nullptr}, {".github", true, nullptr}, {".gitignore", false, nullptr},
  };
  ExpectMatches(rules, kCases);
}

TEST(PatternLines, ReadsAFileOfPatternsAsGitDoes) {
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  } kCases[] = {
      {"lines", "*.obj\nDebug/\n", {"*.obj", "Debug/"}},
      {"CR LF", "*.obj\r\nDebug/\r\n", {"*.obj", "Debug/"}},
      {"no last line end", "*.obj\n/build/", {"*.obj", "/build/"}},
      {"blank lines and comments",
       "\n# build output\n\r\n*.obj\n  # not a comment\n",
       {"*.obj", "  # not a comment"}},
      {"a quoted #", "\\#keep\n", {"\\#keep"}},
      {"trailing blanks", "*.obj   \nx64/ \r\n", {"*.obj", "x64/"}},
      {"a quoted trailing blank", "name\\ \nname\\\\ \n", {"name\\ ", "name\\\\"}},
      {"only blanks", "   \n", {}},
      {"nothing", "", {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PatternLines(c.text), c.lines);
  }
}

TEST(ExcludeRules, NestedGitignoreFilesApplyBelowTheirFolder) {
  ExcludeRules rules;
  // Added before the .gitignore files on purpose: patterns given one by one win by their source
  // and not by their place. So sub/x.tmp stays out despite the later "!x.tmp", and keep.bak stays
  // in despite the later "*.bak".
  ASSERT_TRUE(rules.Add("*.tmp"));
  ASSERT_TRUE(rules.Add("!keep.bak"));
  rules.AddGitignore("", "# top\n*.log\n/out/\ndocs/*.txt\n*.bak\n!sub/ok.log\n");
  // The lines "!  " and "/" name no path and are passed over without spoiling the patterns around
  // them. "/local.txt" is anchored at sub, not at the dropped folder.
  rules.AddGitignore("sub", "*.o\n/local.txt\n!keep.log\n!  \n/\n*.tmp\n!x.tmp\n");
  rules.AddGitignore("sub/deep", "!*.o\n");
  const MatchCase kCases[] = {
      {"a.log", false, ".gitignore: *.log"},
      {"sub/a.log", false, ".gitignore: *.log"},
      {"sub/keep.log", false, nullptr},  // the nested file takes it back
      {"other/keep.log", false, ".gitignore: *.log"},
      {"out", true, ".gitignore: /out/"},
      {"sub/out", true, nullptr},  // anchored at the top folder
      {"docs/a.txt", false, ".gitignore: docs/*.txt"},
      {"sub/docs/a.txt", false, nullptr},
      {"sub/a.o", false, "sub/.gitignore: *.o"},
      {"sub/x/a.o", false, "sub/.gitignore: *.o"},
      {"a.o", false, nullptr},           // not below sub
      {"subway/a.o", false, nullptr},    // a folder whose name only starts alike
      {"sub/deep/a.o", false, nullptr},  // taken back deeper down
      {"sub/local.txt", false, "sub/.gitignore: /local.txt"},
      {"sub/x/local.txt", false, nullptr},
      {"local.txt", false, nullptr},
      // Patterns given one by one win over every .gitignore.
      {"sub/x.tmp", false, "*.tmp"},
      {"a.bak", false, ".gitignore: *.bak"},
      {"keep.bak", false, nullptr},
  };
  ExpectMatches(rules, kCases);
}

TEST(ExcludeRules, AGitignoreFileIsDoneWithOnceTheWalkLeavesItsFolder) {
  ExcludeRules rules;
  // Files are added in the order of a depth-first walk, parent before child. The rules rely on
  // that order to tell which files still apply.
  rules.AddGitignore("", "*.log\n");
  rules.AddGitignore("a", "*.o\n");
  rules.AddGitignore("a/b", "*.tmp\n");
  EXPECT_TRUE(rules.Match("a/b/x.tmp", false));
  // The next folder with a .gitignore, after the walk left a/b: a's patterns stay, a/b's go.
  rules.AddGitignore("a/c", "");
  // Even a .gitignore without patterns marks the move: a/c is not below a/b, so a/b's patterns are
  // dropped, while a still contains a/c and keeps its own. Paths of a folder must therefore be
  // matched before the walk goes on to the next one.
  EXPECT_TRUE(rules.Match("a/c/x.o", false));
  EXPECT_FALSE(rules.Match("a/b/x.tmp", false));
  // d lies outside a, so this drops a's patterns too and leaves those of the top folder, whose
  // path "" contains every folder.
  rules.AddGitignore("d", "*.bak\n");
  EXPECT_FALSE(rules.Match("a/x.o", false));
  EXPECT_TRUE(rules.Match("d/x.bak", false));
  EXPECT_TRUE(rules.Match("d/x.log", false));  // the top folder's stay
}

TEST(ExcludeRules, KnowsWhereEachPatternCameFrom) {
  ExcludeRules rules;
  AddVersionControlFolders(rules);
  AddBuildOutput(rules);
  ASSERT_TRUE(rules.Add("*.log", ExcludeKind::kPatternFile));
  ASSERT_TRUE(rules.Add("Debug/"));  // also a build-output pattern: the later one counts
  rules.AddGitignore("sub", "*.o\n");
  const struct {
    const char* relative;
    bool folder;
    ExcludeKind kind;
  } kCases[] = {
      {".git", true, ExcludeKind::kVersionControl}, {"x64", true, ExcludeKind::kBuildOutput},
      {"a.pdb", false, ExcludeKind::kBuildOutput},  {"a.log", false, ExcludeKind::kPatternFile},
      {"Debug", true, ExcludeKind::kPattern},       {"sub/a.o", false, ExcludeKind::kGitignore},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.relative);
    const auto matched = rules.Match(c.relative, c.folder);
    ASSERT_TRUE(matched);
    // The kind is looked up by the text `Match` reported, so for sub/a.o the key is
    // "sub/.gitignore: *.o" and not the bare pattern.
    EXPECT_EQ(rules.KindOf(*matched), c.kind);
  }
  EXPECT_EQ(rules.KindOf("*.nothing"), std::nullopt);
  // Every build-output pattern is one the rules take.
  for (const char* pattern : BuildOutputPatterns()) {
    SCOPED_TRACE(pattern);
    // Debug/ was added again above without a kind, which makes it `kPattern`. A pattern the rules
    // had refused would give no kind here and fail.
    EXPECT_EQ(rules.KindOf(pattern), std::string_view(pattern) == "Debug/"
                                         ? ExcludeKind::kPattern
                                         : ExcludeKind::kBuildOutput);
  }
}

TEST(HoldsText, DecidesAsGitDoes) {
  testing::TempDir dir;
  const std::unique_ptr<FileSystem> fs = DefaultFileSystem();
  const struct {
    const char* name;
    // Bytes holding NULs are built with an explicit length, as a plain literal would end at the
    // first one.
    std::string bytes;
    bool text;
  } kCases[] = {
      {"empty", "", true},
      {"plain", "all: build\n", true},
      {"nul-bytes", std::string("MZ\0\0", 4), false},
      {"utf16le", std::string("\xFF\xFEM\0y\0", 6), true},
      {"utf16be", std::string("\xFE\xFF\0M\0y", 6), true},
      {"late-nul", std::string(kTextSniffSize, 'a') + std::string(1, '\0'), true},
      {"nul-at-the-limit", std::string(kTextSniffSize - 1, 'a') + std::string(1, '\0'), false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    testing::WriteFile(dir / c.name, c.bytes);
    const StatusOr<bool> text = HoldsText(*fs, dir / c.name);
    // Tests whether the file could be read; the answer itself is `*text` below.
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, c.text);
  }
  // A missing file is a failure with its own code, not an answer of "no text".
  EXPECT_EQ(HoldsText(*fs, dir / "gone").status().code(), FsCode::kNotFound);
}

TEST(LeftOutTally, CountsByReasonAndExtension) {
  LeftOutTally tally;
  EXPECT_EQ(tally.Summary(), "");
  for (const char* extension :
       {".vcxproj", ".filters", ".vcxproj", "", ".filters", "", ".vcxproj"}) {
    // Seven unlisted files: three .vcxproj, two .filters and two with no extension, which get
    // words of their own in the summary.
    tally.Add(LeftOutReason::kUnlisted, extension);
  }
  // Both calls land in the same group: an exclusion added without a kind counts as `kPattern`,
  // giving "2 excluded by --exclude" and 7 + 2 = 9 in all.
  tally.Add(LeftOutReason::kExcluded, "*.obj");
  tally.AddExcluded(ExcludeKind::kPattern);
  EXPECT_EQ(tally.Summary(),
            "9 files left out: 3 .vcxproj, 2 .filters, 2 without extension, 2 excluded by "
            "--exclude; --unlisted text converts unlisted text files");
  LeftOutTally excluded;
  excluded.Add(LeftOutReason::kNotRegular, "");
  for (const ExcludeKind kind :
       {ExcludeKind::kGitignore, ExcludeKind::kBuildOutput, ExcludeKind::kVersionControl,
        ExcludeKind::kGitignore, ExcludeKind::kPatternFile, ExcludeKind::kBuildOutput,
        ExcludeKind::kGitignore}) {
    excluded.AddExcluded(kind);
  }
  // The groups come in a fixed order, neither by count nor by arrival: the link was added first
  // and is named last. The sum is 1 + 2 + 1 + 3 + 1 = 8, and without unlisted files the hint about
  // --unlisted is left off.
  EXPECT_EQ(excluded.Summary(),
            "8 files left out: 1 excluded by --exclude-from, 2 excluded as build output, 1 "
            "excluded as version control, 3 ignored by .gitignore, 1 link or special file");
  // The second argument is read by the reason: an extension for `kUnlisted`, the matching pattern
  // for `kExcluded`.
  EXPECT_EQ(DescribeLeftOut(LeftOutReason::kUnlisted, ".md"), "unlisted type .md");
  EXPECT_EQ(DescribeLeftOut(LeftOutReason::kUnlisted, ""), "unlisted type, no extension");
  EXPECT_EQ(DescribeLeftOut(LeftOutReason::kExcluded, "Debug/"), "excluded by Debug/");
}

}  // namespace
}  // namespace zandrel
