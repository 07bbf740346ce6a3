// The variant prompt, the file-type viewer and the about box, each run on its own.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "platform/default_platform.h"
#include "settings/settings_file.h"
#include "ui/about_dlg.h"
#include "ui/alart_dlg.h"
#include "ui/config_dlg.h"
#include "ui/tests/test_app.h"

namespace zandrel::ui::uitest {
namespace {

using Keys = std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>;

// Presses `keys` on whatever holds the focus in `window`, one after another.
void Press(QWidget* window, const Keys& keys) {
  // The focus is looked up again for each key because the key before may have moved it: in "Tab,
  // Return" the Return must reach the button that Tab went to.
  for (const auto& [key, modifiers] : keys) {
    QWidget* focus = window->focusWidget();
    QTest::keyClick(focus ? focus : window, key, modifiers);
  }
}

// One way to answer the prompt. The test applies the click, the keys and the close request in that
// order, and each row uses just one of them.
struct Answer {
  const char* how;
  int button;  // clicked when not 0
  Keys keys;
  bool close_request;
  int expected;
};

// The Tab rows also pin down the tab order. The focus starts on button 1, and Return after one,
// two or three Tabs gives 2, 6 and 7, so Return answers with the focused button rather than a
// fixed default. Escape and a close request both give 2.
TEST(VariantPrompt, FourAnswersByButtonAndByKey) {
  const Answer answers[] = {
      {"全置換 clicked", 1, {}, false, 1},
      {"変換 clicked", 6, {}, false, 6},
      {"無変換 clicked", 7, {}, false, 7},
      {"ｷｬﾝｾﾙ clicked", 2, {}, false, 2},
      {"Return at once", 0, {{Qt::Key_Return, Qt::NoModifier}}, false, 1},
      {"Space at once", 0, {{Qt::Key_Space, Qt::NoModifier}}, false, 1},
      {"Escape", 0, {{Qt::Key_Escape, Qt::NoModifier}}, false, 2},
      {"Tab, Return",
       0,
       {{Qt::Key_Tab, Qt::NoModifier}, {Qt::Key_Return, Qt::NoModifier}},
       false,
       2},
      {"Tab twice, Return",
       0,
       {{Qt::Key_Tab, Qt::NoModifier},
        {Qt::Key_Tab, Qt::NoModifier},
        {Qt::Key_Return, Qt::NoModifier}},
       false,
       6},
      {"Tab three times, Return",
       0,
       {{Qt::Key_Tab, Qt::NoModifier},
        {Qt::Key_Tab, Qt::NoModifier},
        {Qt::Key_Tab, Qt::NoModifier},
        {Qt::Key_Return, Qt::NoModifier}},
       false,
       7},
      {"Alt+F4 or the window manager's close", 0, {}, true, 2},
  };
  for (const Answer& answer : answers) {
    SCOPED_TRACE(answer.how);
    ModalAnswerer answerer;
    CAlartDlg prompt;
    prompt.message = "line one\r\nline two";
    // The lambda runs while the prompt is open, so the prompt's peer can be asked there; the
    // result is known only after RunDialog returns.
    const int result = RunDialog(prompt, answerer, [&](QWidget* window) {
      EXPECT_TRUE(PeerOf(prompt)->HasFocus(1)) << "the focus starts on 全置換";
      // The message arrives with CR LF line ends, and the label holds it with bare line feeds.
      EXPECT_EQ(Item<QLabel>(window, IDC_MESSAGE)->text(), QStringLiteral("line one\nline two"));
      if (answer.button) Item<QPushButton>(window, answer.button)->click();
      Press(window, answer.keys);
      if (answer.close_request) window->close();
    });
    EXPECT_EQ(result, answer.expected);
  }
}

TEST(VariantPrompt, ALongMessageIsCutAtTheAreaBottom) {
  ModalAnswerer answerer;
  CAlartDlg prompt;
  // Twelve lines are more than the label's area holds, which the comparison with heightForWidth,
  // the height the whole text needs, confirms.
  for (int i = 0; i < 12; ++i) prompt.message += "line " + std::to_string(i) + "\r\n";
  RunDialog(prompt, answerer, [&](QWidget* window) {
    auto* label = Item<QLabel>(window, IDC_MESSAGE);
    // The label keeps its template height: lines below its bottom edge are not shown.
    EXPECT_LT(label->height(), label->heightForWidth(label->width()));
    EXPECT_LE(label->geometry().bottom(), Item(window, 1)->geometry().top());
    // Only the layout matters here, so the prompt is ended directly and its result ignored.
    prompt.EndDialog(2);
  });
}

// The texts of one column from top to bottom, in UTF-8, so they compare directly with the
// literals.
std::vector<std::string> RowsOf(QTreeWidget* list, int column) {
  std::vector<std::string> rows;
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    rows.push_back(list->topLevelItem(i)->text(column).toStdString());
  }
  return rows;
}

TEST(FileTypeViewer, TheDefaultRows) {
  ModalAnswerer answerer;
  FileTypeTable table;
  SetDefaultFileTypes(table);
  CConfigDlg viewer(table);
  const int result = RunDialog(viewer, answerer, [&](QWidget* window) {
    auto* list = Item<QTreeWidget>(window, IDC_FILE_TYPES);
    const std::vector<std::string> names = RowsOf(list, 0), flags = RowsOf(list, 1);
    // An ASSERT leaves only the lambda, but that is enough to keep the indexing below within the
    // list. Repeated names keep a row each: "dsw" stands in rows 0 and 1, "cnt" in rows 14 and 18.
    ASSERT_EQ(names.size(), 26u);
    EXPECT_EQ(names[0], "dsw");
    EXPECT_EQ(names[1], "dsw");
    EXPECT_EQ(names[14], "cnt");
    EXPECT_EQ(names[18], "cnt");
    for (std::size_t i = 0; i < names.size(); ++i) {
      SCOPED_TRACE(names[i]);
      // These three types show the text that flags 1 gives in FlagsTexts; the others show the text
      // of flags 3.
      const bool copied = names[i] == "ico" || names[i] == "bmp" || names[i] == "jpg";
      EXPECT_EQ(flags[i], copied ? "改名 ,  --" : "改名 , 有");
    }
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("拡張子"));
    EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("ﾌｧｲﾙ, 置換"));
    EXPECT_EQ(list->columnWidth(0), 60);
    EXPECT_EQ(list->columnWidth(1), 120);
    EXPECT_FALSE(Item(window, 1)->isEnabled()) << "設定 is disabled";
    EXPECT_TRUE(PeerOf(viewer)->HasFocus(2)) << "the first enabled tab stop";
    // A label opens for editing but returns to the entry's name.
    list->setFocus();
    list->setCurrentItem(list->topLevelItem(2));
    list->editItem(list->topLevelItem(2), 0);
    // The tree creates the label editor as a child QLineEdit when editing starts, so it can be
    // found only after editItem.
    auto* editor = list->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("zzz"));
    QTest::keyClick(editor, Qt::Key_Return);
    // Return commits "zzz", yet the row must show its old name again. The checks after the dialog
    // make sure that the table behind it kept "dsp" too.
    EXPECT_EQ(list->topLevelItem(2)->text(0).toStdString(), names[2]);
    EXPECT_TRUE(window->isVisible()) << "Return in the label editor closes nothing";
    // Sent to the list, not to the label editor, Escape closes the viewer with 2.
    QTest::keyClick(list, Qt::Key_Escape);
  });
  EXPECT_EQ(result, 2);
  EXPECT_EQ(table.count, 26);
  EXPECT_STREQ(table.entries[2].name, "dsp");
}

TEST(FileTypeViewer, TwentyFourRowsAfterASaveAndALoad) {
  zandrel::testing::TempDir dir;
  const std::string path = dir / "Zandrel.ini";
  {
    // The block destroys the first store before the file is opened again, so the rows below come
    // from what was saved.
    Settings first;
    SetDefaultFileTypes(first.file_types);
    OpenedSettings opened = OpenSettingsStore(path);
    ASSERT_EQ(SaveSettings(*opened.store, first), SaveResult::kSaved);
  }
  // The temporary store lives until the end of this statement, and `loaded` is a value of its own
  // that the viewer can use afterwards.
  const Settings loaded = LoadSettings(*OpenSettingsStore(path).store);
  ModalAnswerer answerer;
  CConfigDlg viewer(loaded.file_types);
  RunDialog(viewer, answerer, [&](QWidget* window) {
    // The default table fills 26 rows before it is saved, so the round trip does not keep the rows
    // one for one.
    EXPECT_EQ(Item<QTreeWidget>(window, IDC_FILE_TYPES)->topLevelItemCount(), 24);
    Item<QPushButton>(window, 2)->click();
  });
}

TEST(FileTypeViewer, FlagsTexts) {
  // The value is compared as a whole, not bit by bit: -1 has both low bits set and 4 has neither,
  // yet both read like 1 and 2. Only 3 gives 有, and only 0 gives the dashes in front.
  struct Case {
    int flags;
    const char* text;
  } cases[] = {{0, "----,  --"}, {1, "改名 ,  --"}, {2, "改名 ,  --"},
               {3, "改名 , 有"}, {4, "改名 ,  --"}, {-1, "改名 ,  --"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    EXPECT_EQ(FlagsText(c.flags), c.text);
  }
}

TEST(AboutBox, IconVersionAndOk) {
  // Key_unknown only fills the close box row, which sends no key. Return answers 1 through the
  // focused button, while Escape and the close box give 2.
  struct Case {
    const char* how;
    Qt::Key key;
    bool close_request;
    int expected;
  } cases[] = {{"Return", Qt::Key_Return, false, 1},
               {"Escape", Qt::Key_Escape, false, 2},
               {"close box", Qt::Key_unknown, true, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    ModalAnswerer answerer;
    CAboutDlg about;
    const int result = RunDialog(about, answerer, [&](QWidget* window) {
      const auto labels = window->findChildren<QLabel*>();
      // The labels are told apart by what they hold: it is enough that one has a picture and one
      // has exactly the version text.
      bool icon = false, version = false;
      for (const QLabel* label : labels) {
        icon = icon || !label->pixmap().isNull();
        version = version || label->text() == QStringLiteral("Zandrel Version 0.6");
      }
      EXPECT_TRUE(icon);
      EXPECT_TRUE(version);
      EXPECT_EQ(Item<QPushButton>(window, 1)->text(), QStringLiteral("OK"));
      EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
      EXPECT_TRUE(PeerOf(about)->HasFocus(1));
      if (c.close_request) {
        window->close();
      } else {
        QTest::keyClick(window->focusWidget(), c.key);
      }
    });
    EXPECT_EQ(result, c.expected);
  }
}

}  // namespace
}  // namespace zandrel::ui::uitest
