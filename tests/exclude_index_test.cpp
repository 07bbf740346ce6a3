#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "drop/exclude_rules.h"
#include "drop/gitignore_files.h"
#include "platform/default_platform.h"
#include "platform/ini_settings_store.h"
#include "tests/support/recording_host.h"
#include "tests/support/temp_dir.h"

namespace zandrel {
namespace {

// Names, paths and patterns drawn from a few names, so that they meet often.
class RandomRules {
 public:
  explicit RandomRules(unsigned seed) : random_(seed) {}

  std::string Name() {
    static constexpr const char* kNames[] = {"a",     "b.o",  "c.txt", "Debug", "x.tar.gz",
                                             ".obj",  "d.O",  "e.",    "o",     "a.o.txt",
                                             "[x].o", "f*.o", "b"};
    return kNames[Pick(std::size(kNames))];
  }

  std::string Path() {
    std::string path = Name();
    for (std::size_t depth = Pick(4); depth > 0; --depth) path = Name() + "/" + path;
    return path;
  }

  std::string Pattern() {
    std::string glob;
    switch (Pick(7)) {
      case 0:
        glob = Name();
        break;  // a literal name
      case 1:
        glob = "*" + Extension();
        break;  // *.ext
      case 2:
        glob = Path();
        break;  // a literal path, anchored
      case 3:
        glob = "*" + Name();
        break;  // a glob of a name's end
      case 4:
        glob = "**/" + Name();
        break;  // any depth
      case 5:
        glob = Name() + "/*";
        break;  // an inner '/' and a '*'
      default:
        glob = std::string("?") + Name().substr(1);
        break;
    }
    if (Pick(3) == 0) glob = "/" + glob;
    if (Pick(3) == 0) glob += "/";
    if (Pick(3) == 0) glob = "!" + glob;
    return glob;
  }

  // The text of a .gitignore file of a few patterns.
  std::string Gitignore() {
    std::string text;
    for (std::size_t n = Pick(8); n > 0; --n) text += Pattern() + "\n";
    return text;
  }

  std::size_t Pick(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }

 private:
  std::string Extension() {
    static constexpr const char* kExtensions[] = {".o", ".txt", ".gz", ".", ".O", ".obj"};
    return kExtensions[Pick(std::size(kExtensions))];
  }

  std::mt19937 random_;
};

TEST(ExcludeIndex, MatchesAsEveryPatternTriedInOrder) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomRules random(seed);
    ExcludeRules rules;
    std::vector<std::string> given;
    // .gitignore files of the top folder and of a folder below it, and patterns given one by one.
    rules.AddGitignore("", random.Gitignore());
    const std::string folder = random.Name();
    rules.AddGitignore(folder, random.Gitignore());
    for (std::size_t n = random.Pick(12); n > 0; --n) {
      given.push_back(random.Pattern());
      rules.Add(given.back());
    }
    for (int i = 0; i < 60; ++i) {
      const std::string path = random.Pick(2) == 0 ? folder + "/" + random.Path() : random.Path();
      for (const bool is_folder : {false, true}) {
        SCOPED_TRACE(path + (is_folder ? "/" : ""));
        EXPECT_EQ(rules.Match(path, is_folder), rules.MatchEachInOrder(path, is_folder));
      }
    }
  }
}

TEST(ExcludeIndex, LooksUpLiteralsAndExtensionsWithoutTryingThem) {
  const struct {
    const char* name;
    std::string pattern;  // added kMaxPatternsPerFile times, each with its own number
    std::string path;     // matched against them, with the globs below
    bool folder;
    std::size_t tried;  // globs tried for it
  } kCases[] = {
      // The glob of files below is tried for a file, both for a folder.
      {"names", "name#", "src/name7", false, 1},
      {"folder names", "name#/", "src/name7", true, 2},
      {"anchored paths", "/src/name#", "src/name7", false, 1},
      {"extensions", "*.ext#", "src/a.ext7", false, 1},
      {"negations", "!name#", "src/name7", false, 1},
      // Globs are tried, the last first, up to the first that matches.
      {"globs matching nothing", "name#*", "src/other", false, kMaxPatternsPerFile + 1},
      {"globs, the last matching", "name#*", "src/name99999", false, 2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ExcludeRules rules;
    for (std::size_t i = 0; i < kMaxPatternsPerFile; ++i) {
      std::string pattern = c.pattern;
      pattern.replace(pattern.find('#'), 1, std::to_string(i));
      ASSERT_TRUE(rules.Add(pattern));
    }
    // Two globs that match nothing here, added last: tried before any pattern of the case.
    ASSERT_TRUE(rules.Add("nothing*"));
    ASSERT_TRUE(rules.Add("nothing?/"));
    std::size_t tried = 0;
    const auto matched = rules.Match(c.path, c.folder, &tried);
    EXPECT_EQ(matched, rules.MatchEachInOrder(c.path, c.folder));
    EXPECT_EQ(tried, c.tried);
  }
}

TEST(ExcludeIndex, AGitignoreGivesItsFirstPatternsOnly) {
  const struct {
    const char* name;
    std::size_t patterns;
    std::size_t ignored;
  } kCases[] = {
      {"at the cap", kMaxPatternsPerFile, 0},
      {"past the cap", kMaxPatternsPerFile + 3, 3},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string text = "# lines that name no path do not count\n\n!\n";
    for (std::size_t i = 0; i < c.patterns; ++i) text += "n" + std::to_string(i) + "\n";
    ExcludeRules rules;
    EXPECT_EQ(rules.AddGitignore("", text), c.ignored);
    EXPECT_TRUE(rules.Match("n" + std::to_string(kMaxPatternsPerFile - 1), false));
    EXPECT_FALSE(rules.Match("n" + std::to_string(kMaxPatternsPerFile), false));
  }
}

TEST(LoadGitignore, BoundsWhatAFileGives) {
  testing::TempDir dir;
  const std::unique_ptr<FileSystem> fs = DefaultFileSystem();
  std::string many;
  for (std::size_t i = 0; i <= kMaxPatternsPerFile; ++i) many += "n" + std::to_string(i) + "\n";
  const struct {
    const char* name;
    std::string text;
    std::size_t failures;
    std::size_t notices;
    bool first_taken;  // "n0" is left out
  } kCases[] = {
      {"a file of the largest size", "n0\n" + std::string(kMaxSettingsFileSize - 3, '#'), 0, 0,
       true},
      {"a file too large", "n0\n" + std::string(kMaxSettingsFileSize - 2, '#'), 1, 0, false},
      {"a pattern too many", many, 0, 1, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string folder = dir / c.name;
    testing::WriteFile(folder + testing::Separator() + ".gitignore", c.text);
    testing::RecordingHost host("a", "b");
    ExcludeRules rules;
    const std::vector<FolderEntry> entries = {{".gitignore", EntryKind::kFile, {}, {}, false}};
    LoadGitignore(*fs, host, dir.path(), folder, entries, rules);
    EXPECT_EQ(host.failures.size(), c.failures);
    ASSERT_EQ(host.notices().size(), c.notices);
    if (c.notices > 0) {
      EXPECT_EQ(host.notices()[0], folder + testing::Separator() +
                                       ".gitignore: only its first 100000 patterns are used, the "
                                       "rest are ignored.");
    }
    EXPECT_EQ(rules.Match(std::string(c.name) + "/n0", false).has_value(), c.first_taken);
  }
}

}  // namespace
}  // namespace zandrel
