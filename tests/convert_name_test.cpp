/*
 * Converts the name inside a path as text, following the case of each occurrence, without touching
 * a file or asking a question. One mixed spelling, such as Myapp, is accepted and becomes the new
 * name as given; a second, different one makes the call fail with a notice. On success the result
 * is replaced, on failure it is left alone.
 */
#include "engine/convert_name.h"

#include <gtest/gtest.h>

#include "platform/testing/scripted_dialogs.h"

namespace zandrel {
namespace {

TEST(ConvertName, ConvertsWithoutAsking) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"/MyApp/MyAppDlg.cpp", "/NewTool/NewToolDlg.cpp"},
      {"/myapp/res/myapp.ico", "/newtool/res/newtool.ico"},
      {"/MYAPP/MYAPP.H", "/NEWTOOL/NEWTOOL.H"},
      {"/Myapp/Myapp.h", "/NewTool/NewTool.h"},
      {"", ""},
      {"/plain/name.txt", "/plain/name.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ScriptedDialogs dialogs;
    // Starts with other text so that the case of an empty path shows that the result is written
    // there too.
    std::string result = "old";
    EXPECT_EQ(ConvertName(dialogs, c.text, "NewTool", "MyApp", result), 0);
    EXPECT_EQ(result, c.expected);
    EXPECT_TRUE(dialogs.questions.empty());
    EXPECT_TRUE(dialogs.notices.empty());
  }
}

TEST(ConvertName, SecondVariantRefusesAndKeepsTheResult) {
  ScriptedDialogs dialogs;
  std::string result = "kept";
  EXPECT_EQ(ConvertName(dialogs, "/Myapp/myAPP.h", "NewTool", "MyApp", result), -1);
  EXPECT_EQ(result, "kept");
  ASSERT_EQ(dialogs.notices.size(), 1u);
  EXPECT_NE(dialogs.notices[0].find("myAPP"), std::string::npos);
  // Each call starts afresh.
  EXPECT_EQ(ConvertName(dialogs, "/Myapp/x.cpp", "NewTool", "MyApp", result), 0);
  // The mixed spelling seen first is remembered within one call: Myapp and myAPP are refused
  // together above but pass in separate calls.
  EXPECT_EQ(ConvertName(dialogs, "/myAPP/y.cpp", "NewTool", "MyApp", result), 0);
  EXPECT_EQ(result, "/NewTool/y.cpp");
}

}  // namespace
}  // namespace zandrel
