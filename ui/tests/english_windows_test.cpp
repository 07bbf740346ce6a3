// The main window and a folder batch's windows in English: their texts, and a screenshot of each.
#include <gtest/gtest.h>

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTreeWidget>

#include "tests/support/scoped_language.h"
#include "ui/busy_text.h"
#include "ui/config_dlg.h"
#include "ui/resources.h"
#include "ui/tests/test_app.h"
#include "ui/tests/ui_test_support.h"

namespace zandrel::ui::uitest {
namespace {

using shell::qt::QtDialogPeer;
using zandrel::testing::WriteFile;

// Opens the windows with the text language set to English, compares their titles, labels, buttons
// and column headings with the expected wording, and saves a picture of each through this helper.
// The helper creates the folder first, because saving an image does not create missing folders.
// The label and heading helpers read the texts off the live widgets, so they have to be used while
// the window is open. The tests of the main window and the stopped batch go through RunApp, and
// the file type viewer runs by itself through RunDialog.
void SaveScreenshot(QWidget* window, const char* name) {
  QDir().mkpath(QStringLiteral(ZANDREL_SCREENSHOTS));
  EXPECT_TRUE(window->grab().save(QStringLiteral(ZANDREL_SCREENSHOTS "/") + QLatin1String(name)));
}

// The texts of the labels of `window`, in template order.
QStringList LabelsOf(QWidget* window) {
  QStringList labels;
  // children() lists the widgets in the order in which they were created, and the expected list
  // relies on that order.
  for (QObject* child : window->findChild<QWidget*>(QStringLiteral("client"))->children()) {
    // The cast gives null for children that are not labels. Labels without text are left out, so
    // they need no place in the expected list.
    if (auto* label = qobject_cast<QLabel*>(child); label && !label->text().isEmpty()) {
      labels << label->text();
    }
  }
  return labels;
}

// The headings of list view `list` that do not fit their columns.
QStringList HeadingsCut(QTreeWidget* list) {
  QStringList cut;
  const QHeaderView* header = list->header();
  // The style leaves this margin on both sides of a heading, hence twice in the sum below: with a
  // text of 40 pixels and a margin of 4, a column of 47 is too narrow and one of 48 is enough.
  const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  const QFontMetrics metrics(header->font());
  for (int i = 0; i < list->columnCount(); ++i) {
    const QString text = list->headerItem()->text(i);
    if (metrics.horizontalAdvance(text) + 2 * margin > header->sectionSize(i)) cut << text;
  }
  // A list without columns would also return an empty result and look as if its headings fitted,
  // so that is made a failure.
  EXPECT_GT(list->columnCount(), 0);
  return cut;
}

class EnglishWindows : public ::testing::Test {
 protected:
  void SetUp() override { WriteFile(settings_, "[Rename]\r\nfrom=MyApp\r\nto=NewTool\r\n"); }
  // Declared first, so it is constructed before the other members and destroyed after them; the
  // language then covers the whole test, including the windows it opens.
  const zandrel::testing::ScopedTextLanguage english_{Language::kEnglish};
  zandrel::testing::TempDir dir_;
  std::string settings_ = dir_ / "Zandrel.ini";
  ModalAnswerer answerer_;
};

// Reads the main window's texts at rest, then shows the busy label with its stop button by calling
// the peer directly, so no batch has to be caught in the middle of its work.
TEST_F(EnglishWindows, TheMainWindowSaysEverythingInEnglish) {
  CZandrelApp app(settings_);
  RunApp(app, answerer_, [&](CZandrelDlg& dialog, QtDialogPeer& peer) {
    QWidget* window = peer.window();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Zandrel (Korokoro Kaeru)"));
    // The blanks at the ends of some labels belong to the expected texts, and the order is that of
    // the children of the client widget.
    EXPECT_EQ(
        LabelsOf(window),
        (QStringList{"Renames a VC++ project: file names and contents.", "(1) D&D source files  ",
                     "From", "To", "<-", "(2) D&D one folder   ", "-> $name copies in their folder",
                     "-> a converted sibling folder", "Drop as (1) or (2) to convert the files."}));
    EXPECT_EQ(Item<QPushButton>(window, 1)->text(), QStringLiteral("&Exit"));
    QStringList titles;
    for (QAction* action : window->findChild<QMenuBar*>()->actions()) titles << action->text();
    EXPECT_EQ(titles, (QStringList{"File types", "Options", "Help"}));
    const QString log = Item<QPlainTextEdit>(window, IDC_RESULT_LOG)->toPlainText();
    EXPECT_TRUE(log.startsWith(QStringLiteral("Version 0.6 2011/ 8/31\n"))) << log.toStdString();
    SaveScreenshot(window, "main-102-en.png");
    // A folder batch under way: its count and the stop button.
    peer.ShowBusy(BusyText({3, 2, 9, false}));
    auto* stop = window->findChild<QPushButton*>(QStringLiteral("stop"));
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->text(), QStringLiteral("Stop"));
    auto* busy = window->findChild<QLabel*>(QStringLiteral("busy"));
    ASSERT_NE(busy, nullptr);
    // 2 of 9 is 22 percent, rounded down. The final false in the call makes the total read as "or
    // more" and adds that counting goes on.
    EXPECT_EQ(busy->text(), QStringLiteral(" Working: file 2 / 9 or more (22%, still counting) "));
    SaveScreenshot(window, "busy-with-stop-en.png");
    dialog.EndDialog(2);
  });
}

// Cancels a folder batch at a question and looks at the list that follows. Three windows open one
// after another, so the three handlers must be queued in that order: folder notice, question,
// list.
TEST_F(EnglishWindows, AStoppedBatchListsWhatItCreatedInEnglish) {
  const std::string root = dir_ / "MyApp";
  WriteFile(root + "/MyApp0.cpp", "MyApp\r\n");
  WriteFile(root + "/MyApp1.cpp", "MyApp\r\nMyapp\r\n");  // asks; cancelled there
  CZandrelApp app(settings_);
  RunApp(app, answerer_, [&](CZandrelDlg& dialog, QtDialogPeer& peer) {
    answerer_.Then([](QWidget* notice) { QTest::keyClick(notice, Qt::Key_Return); });
    answerer_.Then([](QWidget* prompt) {
      EXPECT_EQ(Item<QPushButton>(prompt, 1)->text(), QStringLiteral("All"));
      SaveScreenshot(prompt, "prompt-131-en.png");
      // Button 2 cancels, which stops the batch at the second file; the list of what was created
      // opens because of this.
      Item<QPushButton>(prompt, 2)->click();
    });
    QString heading;
    QStringList columns;
    answerer_.Then([&](QWidget* list) {
      heading = Item<QLabel>(list, IDC_CREATED_HEADING)->text();
      auto* tree = Item<QTreeWidget>(list, IDC_CREATED_LIST);
      // The headings are copied here because the list is gone once its button has been clicked.
      for (int i = 0; i < tree->columnCount(); ++i) columns << tree->headerItem()->text(i);
      EXPECT_EQ(HeadingsCut(tree), QStringList{});
      SaveScreenshot(list, "created-list-en.png");
      Item<QPushButton>(list, 2)->click();
    });
    ASSERT_TRUE(Drop(peer.window(), LocalUrls({root})));
    ASSERT_TRUE(WaitForDrop(dialog));
    EXPECT_EQ(heading, QStringLiteral("What the stopped batch created: 3"));
    EXPECT_EQ(columns, (QStringList{"Created", "Kind"}));
    dialog.EndDialog(2);
  });
}

// The viewer needs no main window: it is built on a table filled with the default types, and the
// table is declared first so that it outlives the dialog.
TEST_F(EnglishWindows, TheFileTypeViewerSaysItInEnglish) {
  FileTypeTable table;
  SetDefaultFileTypes(table);
  CConfigDlg viewer(table);
  RunDialog(viewer, answerer_, [&](QWidget* window) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("File types"));
    auto* list = Item<QTreeWidget>(window, IDC_FILE_TYPES);
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("Ext."));
    EXPECT_EQ(HeadingsCut(list), QStringList{});
    SaveScreenshot(window, "viewer-132-en.png");
    viewer.EndDialog(2);
  });
}

}  // namespace
}  // namespace zandrel::ui::uitest
