// The options menu of the main window, the exclude patterns' dialog, and the log's summary of
// what a drop left out.
#include <gtest/gtest.h>

#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "ui/resources.h"
#include "ui/tests/ui_test_support.h"

namespace zandrel::ui::uitest {
namespace {

using shell::qt::QtDialogPeer;
using zandrel::testing::Exists;
using zandrel::testing::ReadFile;
using zandrel::testing::WriteFile;

// There is no [Options] section here, so every option starts at its default, and a section found
// later was written by the app. The from and to pair turns MyApp into NewTool in the drop test.
constexpr std::string_view kSettings = "[Rename]\r\nfrom=MyApp\r\nto=NewTool\r\n";
// The order matters: Checks returns one flag per id in this order, and the expected vectors below
// are read by position.
constexpr int kOptionIds[] = {ID_UNLISTED_TEXT, ID_UNLISTED_COPY,    ID_INCLUDE_VCS,
                              ID_EXCLUDE_BUILD, ID_EXCLUDE_PATTERNS, ID_TITLE_CASE};

// Each test gets a fresh directory, settings file and answerer. Member order counts: settings_ is
// built from dir_, so dir_ must be declared first. The answerer installs its filter on qApp, so a
// QApplication must exist before the fixture is constructed.
class OptionsWindow : public ::testing::Test {
 protected:
  void SetUp() override { WriteFile(settings_, std::string(kSettings)); }
  std::string Log(QtDialogPeer& peer) {
    return Item<QPlainTextEdit>(peer.window(), IDC_RESULT_LOG)->toPlainText().toStdString();
  }
  // The check marks of the six options, in menu order.
  std::vector<bool> Checks(QtDialogPeer& peer) {
    std::vector<bool> checks;
    for (const int id : kOptionIds) checks.push_back(peer.MenuItemChecked(id));
    return checks;
  }
  zandrel::testing::TempDir dir_;
  std::string settings_ = dir_ / "Zandrel.ini";
  ModalAnswerer answerer_;
};

TEST_F(OptionsWindow, TheMenuTogglesEachChoiceAndKeepsItInSectionOptions) {
  // The ids in `triggered` are fired in turn within one run. Text and copy exclude each other, so
  // text then copy leaves only copy; copy fired twice clears itself and is saved as unlisted=skip.
  // The "nothing" case shows that defaults are written out too.
  const struct {
    const char* how;
    std::vector<int> triggered;
    std::vector<bool> checks;
    std::vector<std::string> in_file;
  } cases[] = {
      {"nothing",
       {},
       {false, false, false, false, false, false},
       {"unlisted=skip", "include_vcs=0", "exclude_build=0", "title_case=0", "exclude_patterns=0"}},
      {"text", {ID_UNLISTED_TEXT}, {true, false, false, false, false, false}, {"unlisted=text"}},
      {"text, then copy",
       {ID_UNLISTED_TEXT, ID_UNLISTED_COPY},
       {false, true, false, false, false, false},
       {"unlisted=copy"}},
      {"copy twice",
       {ID_UNLISTED_COPY, ID_UNLISTED_COPY},
       {false, false, false, false, false, false},
       {"unlisted=skip"}},
      {"VCS and build output",
       {ID_INCLUDE_VCS, ID_EXCLUDE_BUILD},
       {false, false, true, true, false, false},
       {"include_vcs=1", "exclude_build=1"}},
      {"title case", {ID_TITLE_CASE}, {false, false, false, false, false, true}, {"title_case=1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    // The previous case saved its choices to this same file, so it is reset or the check of the
    // defaults would fail.
    WriteFile(settings_, std::string(kSettings));
    CZandrelApp app(settings_);
    RunApp(app, answerer_, [&](CZandrelDlg& dialog, QtDialogPeer& peer) {
      EXPECT_EQ(Checks(peer), std::vector<bool>(6, false)) << "the defaults: the table alone";
      for (const int id : c.triggered) peer.MenuAction(id)->trigger();
      EXPECT_EQ(Checks(peer), c.checks);
      dialog.EndDialog(2);
    });
    const std::string ini = ReadFile(settings_);
    EXPECT_NE(ini.find("[Options]\r\n"), std::string::npos) << ini;
    // The line break is part of the search, so a value must end where expected: title_case=1 would
    // not match title_case=10.
    for (const std::string& line : c.in_file) {
      EXPECT_NE(ini.find(line + "\r\n"), std::string::npos) << ini;
    }
    // The next start shows the same marks.
    CZandrelApp again(settings_);
    // The file is deliberately not reset here, so these marks can only come from what the first
    // run saved.
    RunApp(again, answerer_, [&](CZandrelDlg& dialog, QtDialogPeer& peer) {
      EXPECT_EQ(Checks(peer), c.checks);
      dialog.EndDialog(2);
    });
  }
}

TEST_F(OptionsWindow, TheItemsStandInTheirDropDownBetweenViewAndHelp) {
  CZandrelApp app(settings_);
  RunApp(app, answerer_, [&](CZandrelDlg& dialog, QtDialogPeer& peer) {
    QMenuBar* bar = peer.menu_bar();
    ASSERT_NE(bar, nullptr);
    QStringList bar_items, option_items;
    for (QAction* action : bar->actions()) bar_items << action->text();
    EXPECT_EQ(bar_items, QStringList({"参照", "オプション", "ヘルプ"}));
    // Index 1 is the second title checked above. Separators are recorded as "-" so that the
    // grouping is compared along with the texts, and one item, known by its object name, is exempt
    // from being checkable.
    for (QAction* action : bar->actions().at(1)->menu()->actions()) {
      option_items << (action->isSeparator() ? QStringLiteral("-") : action->text());
      if (!action->isSeparator() && action->objectName() != QStringLiteral("item32776")) {
        EXPECT_TRUE(action->isCheckable()) << action->text().toStdString();
      }
    }
    EXPECT_EQ(option_items,
              QStringList({"一覧にない拡張子のテキストも変換する",
                           "一覧にない拡張子のファイルもコピーする", "-",
                           "VCS フォルダもコピーする", "ビルド出力を除く", "除外パターン…", "-",
                           "先頭だけ大文字の綴りも確認せずに変換する", "-",
                           "表示言語: 日本語 (次回起動から)", "表示言語: English (次回起動から)"}));
    // A language chosen is kept for the next start; chosen again, the user's language is back.
    for (const auto& [id, language] :
         {std::pair{ID_LANGUAGE_EN, "en"}, std::pair{ID_LANGUAGE_JA, "ja"},
          std::pair{ID_LANGUAGE_JA, ""}}) {
      // The steps build on each other: en gives "en", ja replaces it with "ja", and ja again gives
      // an empty language, where both marks must be off.
      peer.MenuAction(id)->trigger();
      EXPECT_EQ(app.options.language, language);
      EXPECT_EQ(peer.MenuAction(ID_LANGUAGE_JA)->isChecked(), app.options.language == "ja");
      EXPECT_EQ(peer.MenuAction(ID_LANGUAGE_EN)->isChecked(), app.options.language == "en");
    }
    peer.MenuAction(ID_UNLISTED_TEXT)->trigger();
    peer.MenuAction(ID_INCLUDE_VCS)->trigger();
    QMenu* options = bar->actions().at(1)->menu();
    // popup() returns at once, unlike exec(), so the menu can be grabbed on the next lines. Its
    // Show event reaches the answerer, but no action is queued, so it is only counted.
    options->popup(peer.window()->mapToGlobal(QPoint(0, 0)));
    // QPixmap::save does not create directories, so the folder has to exist first.
    QDir().mkpath(QStringLiteral(ZANDREL_SCREENSHOTS));
    options->grab().save(QStringLiteral(ZANDREL_SCREENSHOTS "/options-menu.png"));
    options->hide();
    dialog.EndDialog(2);
  });
}

TEST_F(OptionsWindow, ThePatternsDialogTakesOnePatternALineOnlyAtOK) {
  const struct {
    const char* how;
    bool ok;
    std::vector<std::string> expected;
  } cases[] = {
      {"OK", true, {"*.obj", "Debug/", "!keep.obj"}},
      {"ｷｬﾝｾﾙ", false, {"old/"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    CZandrelApp app(settings_);
    // Set before the run so that the dialog has a pattern to show, and so that cancelling has a
    // value to preserve.
    app.options.exclude_patterns = {"old/"};
    RunApp(app, answerer_, [&](CZandrelDlg& dialog, QtDialogPeer& peer) {
      QString shown;
      // This must be queued before the menu action is triggered, because the answer has to run
      // while the dialog is open. It writes to `shown` by reference, which is read once trigger()
      // returns.
      answerer_.Then([&](QWidget* patterns) {
        EXPECT_EQ(patterns->objectName(), QStringLiteral("dialog135"));
        auto* edit = Item<QPlainTextEdit>(patterns, IDC_EXCLUDE_PATTERNS);
        shown = edit->toPlainText();
        edit->setFocus();
        // With everything selected, the first typed character replaces the old pattern instead of
        // adding to it.
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("*.obj"));
        QTest::keyClick(edit, Qt::Key_Return);  // a line break, not OK
        // The second Return leaves an empty line, and the next pattern is typed with spaces around
        // it. The three expected patterns show that blank lines are dropped and outer spaces
        // trimmed.
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClicks(edit, QStringLiteral("  Debug/ "));
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClicks(edit, QStringLiteral("!keep.obj"));
        if (c.ok) {
          QDir().mkpath(QStringLiteral(ZANDREL_SCREENSHOTS));
          patterns->grab().save(QStringLiteral(ZANDREL_SCREENSHOTS "/exclude-patterns.png"));
        }
        Item<QPushButton>(patterns, c.ok ? 1 : 2)->click();
      });
      peer.MenuAction(ID_EXCLUDE_PATTERNS)->trigger();
      EXPECT_EQ(shown, QStringLiteral("old/\n"));
      EXPECT_EQ(app.options.exclude_patterns, c.expected);
      // Holds in both cases: OK leaves three patterns and cancelling leaves "old/", so the list is
      // never empty.
      EXPECT_TRUE(peer.MenuItemChecked(ID_EXCLUDE_PATTERNS)) << "patterns are set";
      dialog.EndDialog(2);
    });
    // A leftover action would mean that the patterns dialog never opened and the checks inside it
    // never ran.
    EXPECT_EQ(answerer_.unanswered(), 0);
  }
}

// A Visual Studio project's folder, with what the table leaves out.
void WriteProject(const std::string& root) {
  WriteFile(root + "/MyApp.cpp", "MyApp\r\n");
  WriteFile(root + "/MyApp.vcxproj", "<Name>MyApp</Name>\r\n");
  WriteFile(root + "/Makefile", "MyApp:\r\n");
  // The length is given because the text contains a NUL: five letters and two control bytes make
  // 7. Without it the string would end after MyApp.
  WriteFile(root + "/MyApp.obj", std::string("MyApp\0\1", 7));
  WriteFile(root + "/.git/config", "MyApp\r\n");
  WriteFile(root + "/Debug/MyApp.cpp", "MyApp\r\n");
  // FF FE alone would also begin UTF-16; the two zero bytes after it make the mark UTF-32,
  // followed by one four-byte M. The .cpp name keeps the extension from being the reason it is not
  // converted.
  WriteFile(root + "/wide.cpp", std::string("\xFF\xFE\0\0M\0\0\0", 8));  // UTF-32
}

TEST_F(OptionsWindow, AFolderDropFollowsTheOptionsAndTheLogSummarisesWhatWasLeftOut) {
  // In the first case the four left out are the .obj, the .vcxproj, the Makefile and .git, which
  // counts once as a folder. In the second, "*.cpp" drops wide.cpp while "!MyApp.cpp" brings the
  // source back, so the four are wide.cpp, .git, Debug and the .obj.
  const struct {
    const char* how;
    WindowOptions options;
    std::vector<std::string> made;  // below the mirror
    std::vector<std::string> not_made;
    std::vector<std::string> in_log;
  } cases[] = {
      {"the table alone, version control left out",
       {},
       {"NewTool.cpp", "Debug/NewTool.cpp"},
       {"NewTool.vcxproj", "Makefile", "NewTool.obj", ".git"},
       {"#対象外# 4 個のファイル(フォルダ)は変換もコピーもしていません\n"
        " 一覧にない拡張子 .obj: 1 個\n"
        " 一覧にない拡張子 .vcxproj: 1 個\n"
        " 拡張子のないファイル: 1 個\n"
        " 除外パターンに一致: 1 個\n"
        " ※ オプション「一覧にない拡張子のテキストも変換する」で変換\n",
        "#未変換# 1 個のファイルは文字コードのとおりには変換していません\n"
        " UTF-32 のため変換せずにコピー: 1 個 ("}},
      {"text, build output and a pattern",
       {UnlistedChoice::kText, false, true, {"*.cpp", "!NewTool.cpp", "!MyApp.cpp"}, false, {}, {}},
       {"NewTool.cpp", "NewTool.vcxproj", "Makefile"},
       {".git", "Debug", "NewTool.obj", "wide.cpp"},
       {"#対象外# 4 個のファイル(フォルダ)は変換もコピーもしていません\n"
        " 除外パターンに一致: 4 個\n"}},
      {"copy, version control copied whole",
       {UnlistedChoice::kCopy, true, false, {}, false, {}, {}},
       {"NewTool.vcxproj", "Makefile", "NewTool.obj", ".git/config"},
       {},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    const std::string root = dir_ / "MyApp", mirror = dir_ / "NewTool";
    // Output of an earlier case would otherwise satisfy `made` or break `not_made`. The source
    // folder needs no clearing, since WriteProject writes the same files each time.
    std::filesystem::remove_all(mirror);
    WriteProject(root);
    CZandrelApp app(settings_);
    app.options = c.options;
    RunApp(app, answerer_, [&](CZandrelDlg& dialog, QtDialogPeer& peer) {
      // Queued before the drop so that the notice it opens is closed with Return.
      answerer_.Then([](QWidget* notice) { QTest::keyClick(notice, Qt::Key_Return); });
      ASSERT_TRUE(Drop(peer.window(), LocalUrls({root})));
      ASSERT_TRUE(WaitForDrop(dialog));
      const std::string log = Log(peer);
      // Each entry is one unbroken block, so the order of its lines and their counts are checked
      // too. The UTF-32 entry stops at the opening bracket, leaving what follows unchecked.
      for (const std::string& lines : c.in_log)
        EXPECT_NE(log.find(lines), std::string::npos) << log;
      // An empty list is a claim of its own: nothing was left out, so the summary heading must be
      // absent.
      if (c.in_log.empty()) {
        EXPECT_EQ(log.find("#対象外#"), std::string::npos) << log;
      }
      EXPECT_EQ(shell::FromWidgetText(log, shell::Utf8Converter()), dialog.result_log());
      dialog.EndDialog(2);
    });
    for (const std::string& path : c.made) EXPECT_TRUE(Exists(mirror + "/" + path)) << path;
    for (const std::string& path : c.not_made) EXPECT_FALSE(Exists(mirror + "/" + path)) << path;
  }
}

}  // namespace
}  // namespace zandrel::ui::uitest
