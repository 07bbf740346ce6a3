#include "platform/lexical_path.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"

namespace zandrel {
namespace {

TEST(LexicalPath, TheNameOfAPathFollowsItsLastSeparator) {
  const PathRules posix{'/', CodePage::kUtf8};
  const PathRules windows{'\\', CodePage::kShiftJis, 255, true};
  const struct {
    const char* path;
    const PathRules& rules;
    const char* name;
  } cases[] = {
      {"/a/b.txt", posix, "b.txt"},
      {"b.txt", posix, "b.txt"},  // no separator: all of it
      {"/a/", posix, ""},
      {"a\\b", posix, "a\\b"},  // a name like any other on POSIX
      {"C:\\a\\b.txt", windows, "b.txt"},
      {"C:\\a\\\x83\x5C", windows, "\x83\x5C"},  // ソ: its trail byte is no separator
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(NameOf(c.path, c.rules), c.name);
  }
}

}  // namespace
}  // namespace zandrel
