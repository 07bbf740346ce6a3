// Names shown to the user: control bytes escaped as "\xNN", every other byte kept.
#include "platform/escaped_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "drop/messages.h"
#include "engine/format_text.h"
#include "platform/catalog.h"

namespace zandrel {
namespace {

TEST(EscapedText, WritesControlBytesAsHexAndKeepsTheRest) {
  const struct {
    const char* name;
    std::string text;
    std::string escaped;
    std::string keeping_line_ends;
  } kCases[] = {
      {"plain", "MyApp.cpp", "MyApp.cpp", "MyApp.cpp"},
      {"empty", "", "", ""},
      {"erase and move up", "esc\x1b[2K\x1b[1A\x1b[2KMyApp.cpp",
       "esc\\x1B[2K\\x1B[1A\\x1B[2KMyApp.cpp", "esc\\x1B[2K\\x1B[1A\\x1B[2KMyApp.cpp"},
      {"LF", "nl\nfake", "nl\\x0Afake", "nl\\x0Afake"},
      {"CR", "cr\rfake", "cr\\x0Dfake", "cr\\x0Dfake"},
      {"tab", "a\tb", "a\\x09b", "a\\x09b"},
      {"DEL", "a\x7f", "a\\x7F", "a\\x7F"},
      {"NUL and 0x1F", std::string("a\0b\x1f", 4), "a\\x00b\\x1F", "a\\x00b\\x1F"},
      {"CR LF", "line\r\nnext\r\n", "line\\x0D\\x0Anext\\x0D\\x0A", "line\r\nnext\r\n"},
      {"LF CR", "a\n\rb", "a\\x0A\\x0Db", "a\\x0A\\x0Db"},
      {"CR CR LF", "a\r\r\n", "a\\x0D\\x0D\\x0A", "a\\x0D\r\n"},
      {"space and tilde stay", " ~", " ~", " ~"},
      // 表 in Shift-JIS is 0x95 0x5C: its trail byte is a backslash, never a control byte.
      {"Shift-JIS trail byte 0x5C", "\x95\x5c.txt", "\x95\x5c.txt", "\x95\x5c.txt"},
      {"UTF-8", "名前\xf0\x9f\x98\x80\x1b.txt", "名前\xf0\x9f\x98\x80\\x1B.txt",
       "名前\xf0\x9f\x98\x80\\x1B.txt"},
      {"bytes 0x80 and up stay", "\x80\xff", "\x80\xff", "\x80\xff"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EscapeControlBytes(c.text), c.escaped);
    EXPECT_EQ(EscapeControlBytesKeepingLineEnds(c.text), c.keeping_line_ends);
    // What is shown once is shown the same again.
    EXPECT_EQ(EscapeControlBytes(c.escaped), c.escaped);
  }
}

TEST(EscapedText, WhatFillsAFormatsPlacesIsEscapedAndItsOwnLineEndsStay) {
  const std::string_view kFormats[] = {
      "%s->%s done\r\n", "%s\r\n%d made\r\n",     "In %s\r\nconvert '%s'?",
      "at 100%\r\n%s",   "no places\r\nhere\r\n",
  };
  const struct {
    const char* name;
    std::string text;
    std::string shown;
  } kCases[] = {
      {"names without control bytes", "a.cpp->$a.cpp done\r\n", "a.cpp->$a.cpp done\r\n"},
      {"names holding CR LF", "c\r\nd->$c\r\nd done\r\n", "c\\x0D\\x0Ad->$c\\x0D\\x0Ad done\r\n"},
      {"a name holding the format's own bytes", "a->b done\r\n->c done\r\n",
       "a->b done\\x0D\\x0A->c done\r\n"},
      {"a number after a name holding CR LF", "x\r\n12\r\n5 made\r\n",
       "x\\x0D\\x0A12\r\n5 made\r\n"},
      {"a name before a line end and one after", "In p\r\nq\r\nconvert 'v\x1b'?",
       "In p\\x0D\\x0Aq\r\nconvert 'v\\x1B'?"},
      {"a % that is no place", "at 100%\r\nn\r\n", "at 100%\r\nn\\x0D\\x0A"},
      {"a format without places", "no places\r\nhere\r\n", "no places\r\nhere\r\n"},
      // Made by none: shown as a text of the program's own lines.
      {"a text no format makes", "other\r\ntext\x7f", "other\r\ntext\\x7F"},
      {"a number that is none", "x\r\ny made\r\n", "x\r\ny made\r\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EscapeFilledIn(c.text, kFormats), c.shown);
  }
}

// Every text of the drop and the engine that holds a line end is one ShownDropText keeps it in;
// names in the texts it shows are escaped.
TEST(EscapedText, TheDropsTextsAreShownByTheirFormats) {
  for (const Catalog* catalog : {&kDropCatalog, &kEngineCatalog}) {
    for (const CatalogEntry& entry : catalog->japanese) {
      if (entry.written.find("\r\n") == std::string_view::npos) continue;
      SCOPED_TRACE(std::string(entry.written));
      bool listed = false;
      for (const CatalogText* text : drop_text::kShownTexts) {
        listed = listed || text->written() == entry.written;
      }
      EXPECT_TRUE(listed);
    }
  }
  const std::string path = "/p/cr\r\nlf";
  EXPECT_EQ(ShownDropText(FormatText(engine_text::kFolderQuestion, {path, "Foo"})),
            FormatText(engine_text::kFolderQuestion, {"/p/cr\\x0D\\x0Alf", "Foo"}));
  EXPECT_EQ(ShownDropText(FormatText(drop_text::kFolderDoneLine, {path, "12"})),
            FormatText(drop_text::kFolderDoneLine, {"/p/cr\\x0D\\x0Alf", "12"}));
  EXPECT_EQ(ShownDropText(drop_text::kFolderCancelledLine), drop_text::kFolderCancelledLine.view());
  // A notice of one line names a path holding CR LF.
  EXPECT_EQ(ShownDropText(FormatText(drop_text::kMirrorNotAFolderNotice, {path})),
            FormatText(drop_text::kMirrorNotAFolderNotice, {"/p/cr\\x0D\\x0Alf"}));
  EXPECT_EQ(ShownDropText(FormatText(drop_text::kGitignoreCutNotice, {path, "100000"})),
            FormatText(drop_text::kGitignoreCutNotice, {"/p/cr\\x0D\\x0Alf", "100000"}));
}

}  // namespace
}  // namespace zandrel
