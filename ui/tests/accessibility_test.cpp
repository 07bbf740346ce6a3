// What assistive technology reads of the windows: names that follow the text shown, descriptions
// that say what a control is for, and ids that stay reachable without being read.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

#include "ui/alart_dlg.h"
#include "ui/overwrite_dlg.h"
#include "ui/resources.h"
#include "ui/tests/test_app.h"

namespace zandrel::ui::uitest {
namespace {

using shell::qt::QtDialogPeer;

QString Read(QWidget* widget, QAccessible::Text what) {
  // The marker tells a widget without an accessible interface from one whose text is empty, and
  // shows up in the failure message of a name comparison.
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
  return accessible ? accessible->text(what) : QStringLiteral("<none>");
}

// No widget of `window` has its id read aloud as its description or name.
void ExpectNoIdsRead(QWidget* window) {
  // Anchored at both ends: "item1002" and "item-1" match, while a sentence that merely contains
  // such a word does not.
  const QRegularExpression id(QStringLiteral("^item-?\\d+$"));
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    SCOPED_TRACE(widget->objectName().toStdString());
    EXPECT_FALSE(id.match(Read(widget, QAccessible::Description)).hasMatch());
    EXPECT_FALSE(id.match(Read(widget, QAccessible::Name)).hasMatch());
  }
}

TEST(Accessibility, TheMainWindowsControlsAreNamedAndDescribed) {
  zandrel::testing::TempDir dir;
  ModalAnswerer answerer;
  CZandrelApp app(dir / "Zandrel.ini");
  RunApp(app, answerer, [&](CZandrelDlg& dialog, QtDialogPeer& peer) {
    QWidget* window = peer.window();
    QLabel* single = nullptr;
    // The label is found by the start of its text; the comparison of its whole name follows in the
    // cases below.
    for (QLabel* label : window->findChildren<QLabel*>()) {
      if (label->text().startsWith(QStringLiteral("①複数"))) single = label;
    }
    ASSERT_NE(single, nullptr);
    // One row for each control: the name expected word for word, and whether it has a description
    // at all. The wording of the descriptions is left open, so it can change without breaking this
    // test.
    const struct {
      const char* what;
      QWidget* widget;
      QString name;
      bool described;
    } cases[] = {
        {"a label keeps the & of D&D", single, QStringLiteral("①複数ソースファイルのD&D  "), false},
        {"the exit button", Item(window, 1), QStringLiteral("終了(E)"), true},
        {"the ? button", Item(window, ID_HELP_FINDER), QStringLiteral("ヘルプ"), true},
        {"the log pane, by its purpose", Item(window, IDC_RESULT_LOG),
         QStringLiteral("変換結果 (ログ)"), true},
        {"the to box, by its label", Item(window, IDC_TO), QStringLiteral("変換先名称"), true},
        {"the from box, by its label", Item(window, IDC_FROM), QStringLiteral("変換元名称"), true},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      ASSERT_NE(c.widget, nullptr);
      EXPECT_EQ(Read(c.widget, QAccessible::Name), c.name);
      // Compared as two booleans, so the label, marked false, must have an empty description, just
      // as the others must have one.
      EXPECT_EQ(!Read(c.widget, QAccessible::Description).isEmpty(), c.described)
          << Read(c.widget, QAccessible::Description).toStdString();
    }
    // The ids stay reachable for automation.
    EXPECT_EQ(Item(window, IDC_RESULT_LOG)->objectName(), QStringLiteral("item1002"));
    ExpectNoIdsRead(window);
    // Ends the dialog's modal loop; until then RunApp does not return.
    dialog.EndDialog(2);
  });
}

// The accessible name must equal the text on screen, both when the window opens and after the
// program changes the label. The texts hold & characters, which a label could take for a shortcut
// mark and drop from what is read.
TEST(Accessibility, AQuestionIsReadAsItIsShownAndFollowsItsChanges) {
  const struct {
    const char* what;
    // A factory rather than a dialog, so that each case constructs its own just before it runs.
    std::function<std::unique_ptr<shell::CDialog>()> make;
    int label;
    QString shown;
  } cases[] = {
      {"the variant prompt",
       [] {
         auto prompt = std::make_unique<CAlartDlg>();
         // The message goes in with a CR LF line end and is expected on the label with a bare LF.
         prompt->message = "「Myapp」を変換しますか？\r\n2 行目";
         return std::unique_ptr<shell::CDialog>(std::move(prompt));
       },
       IDC_MESSAGE, QStringLiteral("「Myapp」を変換しますか？\n2 行目")},
      {"the overwrite question",
       [] { return std::unique_ptr<shell::CDialog>(new COverwriteDlg("/p/New&Tool")); },
       IDC_OVERWRITE_MESSAGE,
       QStringLiteral(
           "変換先フォルダが既にあります:\n/p/New&Tool\n中のファイルを上書きしますか？")},
      {"the question about existing \"$\" files",
       [] { return std::unique_ptr<shell::CDialog>(new COverwriteDlg("/p/$a.cpp", 2)); },
       IDC_OVERWRITE_MESSAGE,
       QStringLiteral("変換先の $ ファイルが既にあります (2 個):\n/p/$a.cpp\n上書きしますか？")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ModalAnswerer answerer;
    std::unique_ptr<shell::CDialog> dialog = c.make();
    // Filled in while the window is open and compared after it has closed.
    QString name, changed;
    RunDialog(*dialog, answerer, [&](QWidget* window) {
      auto* label = Item<QLabel>(window, c.label);
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(label->text(), c.shown);
      name = Read(label, QAccessible::Name);
      // Changed through the peer, as the program does it, with the same label read again: a name
      // stored once at creation would still give the old question here.
      dialog->peer()->SetText(c.label, "changed & shown");
      changed = Read(label, QAccessible::Name);
      ExpectNoIdsRead(window);
      dialog->EndDialog(2);
    });
    EXPECT_EQ(name, c.shown);
    EXPECT_EQ(changed, QStringLiteral("changed & shown"));
  }
}

// ｷｬﾝｾﾙ of the variant prompt says what it stops: the file, or in a folder batch the whole batch.
TEST(Accessibility, CancelSaysThatItStopsAWholeFolderBatch) {
  ModalAnswerer answerer;
  CAlartDlg prompt;
  // The text does not matter here; the description belongs to the button, not to the message.
  prompt.message = "Q";
  QString description;
  RunDialog(prompt, answerer, [&](QWidget* window) {
    // Read while the prompt is open, since its widgets are there only as long as it runs; the two
    // phrases are looked for afterwards.
    description = Read(Item(window, 2), QAccessible::Description);
    prompt.EndDialog(2);
  });
  // Both phrases are needed: "this file" for a file dropped on its own, "the whole batch" for a
  // folder. The prompt is the same in both cases, so its one description has to cover them.
  EXPECT_TRUE(description.contains(QStringLiteral("このファイル"))) << description.toStdString();
  EXPECT_TRUE(description.contains(QStringLiteral("一括変換全体"))) << description.toStdString();
}

}  // namespace
}  // namespace zandrel::ui::uitest
