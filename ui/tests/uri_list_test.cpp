// The paths of a drop on the Qt backend, from its "text/uri-list".
#include "ui/shell/qt/uri_list.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zandrel::shell {
namespace {

// Runs LocalPathsOfUriList over a table of "text/uri-list" texts and compares each result, byte
// for byte, with the paths expected in the order of the list. One entry that names no local file
// refuses the whole list, even when the entry before it is good.
TEST(UriList, LocalPathsAsExactBytes) {
  struct Case {
    const char* what;
    std::string list;
    // nullopt is a refused list. A list without entries expects it too, so an empty vector would
    // fail the "nothing" case.
    std::optional<std::vector<std::string>> paths;
  } cases[] = {
      {"two files, in order", "file:///a/b.cpp\r\nfile:///a/c.h\r\n",
       std::vector<std::string>{"/a/b.cpp", "/a/c.h"}},
      {"escapes decoded to bytes", "file:///tmp/My%20App/%E5%A4%89.cpp\r\n",
       std::vector<std::string>{"/tmp/My App/\xE5\xA4\x89.cpp"}},
      {"bytes that are not UTF-8", "file:///tmp/%83%7D.cpp\n",
       std::vector<std::string>{"/tmp/\x83}.cpp"}},
      {"localhost and comments", "# from the file manager\r\nfile://localhost/x\r\n",
       std::vector<std::string>{"/x"}},
      {"a web link refuses the whole drop", "file:///a\r\nhttps://example.org/a\r\n", std::nullopt},
      {"another machine's file", "file://server/a\r\n", std::nullopt},
      {"a broken escape", "file:///a%2\r\n", std::nullopt},
      {"an encoded NUL", "file:///a%00b\r\n", std::nullopt},
      {"nothing", "\r\n# only a comment\r\n", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LocalPathsOfUriList(c.list), c.paths);
  }
}

}  // namespace
}  // namespace zandrel::shell
