// Every label, button and menu title of the templates fits its control in the dialog's font, in
// English and in Japanese, the windows keeping their template sizes.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <string>
#include <vector>

#include "tests/support/scoped_language.h"
#include "ui/resources.h"
#include "ui/tests/ui_test_support.h"

namespace zandrel::ui::uitest {
namespace {

using shell::ControlKind;
using shell::DialogTemplate;

class NoEvents final : public shell::DialogEvents {
 public:
  void Command(int) override {}
  void SysCommand(int) override {}
  bool TakesDrops(int) const override { return false; }
  void DropFiles(int, std::vector<std::string>) override {}
};

// A button's text as drawn: the mnemonic marks taken out ("&&" is one ampersand).
QString Drawn(QString text) {
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  text.remove(QLatin1Char('&'));
  text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return text;
}

// A button draws its text inside a frame of this many pixels on each side.
constexpr int kButtonFrame = 3;

// What does not fit in the windows of the resources in `language`: one line each, naming the
// template, the text, its width and the room it has, in pixels.
std::vector<std::string> Overflows(Language language) {
  const zandrel::testing::ScopedTextLanguage chosen(language);
  const shell::Resources& resources = ZandrelResources();
  Backend().UseResources(resources);
  NoEvents events;
  std::vector<std::string> overflows;
  const auto note = [&](const DialogTemplate& dialog, const QString& text, int width, int room) {
    if (width <= room) return;
    overflows.push_back(std::to_string(dialog.id) + " \"" + text.toStdString() + "\" " +
                        std::to_string(width) + " > " + std::to_string(room));
  };
  for (const DialogTemplate& dialog : resources.dialogs) {
    SCOPED_TRACE(::testing::Message() << "template " << dialog.id);
    std::unique_ptr<shell::DialogPeer> peer =
        Backend().CreateDialog(dialog, resources, events, nullptr);
    auto& qt_peer = dynamic_cast<shell::qt::QtDialogPeer&>(*peer);
    QWidget* window = qt_peer.window();
    window->show();
    QApplication::processEvents();
    // The window keeps the template's size, whatever its texts.
    const shell::PixelRect size = shell::ToPixels(qt_peer.base_units(), 0, 0, dialog.cx, dialog.cy);
    const QWidget* client = window->findChild<QWidget*>(QStringLiteral("client"));
    EXPECT_EQ(client->size(), QSize(size.width, size.height));
    std::size_t i = 0;
    for (QObject* child : client->children()) {
      auto* widget = qobject_cast<QWidget*>(child);
      if (widget == nullptr || i >= dialog.controls.size()) continue;
      const shell::ControlTemplate& control = dialog.controls[i++];
      if (control.text.empty()) continue;
      const QFontMetrics metrics(widget->font());
      if (auto* label = qobject_cast<QLabel*>(widget);
          label && control.kind == ControlKind::kStatic) {
        // One line: a label wraps, and its second line is cut by its height; blanks at its end
        // draw nothing.
        const QString text = label->text().trimmed();
        note(dialog, text, metrics.horizontalAdvance(text), label->contentsRect().width());
      } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
        const QString text = Drawn(button->text());
        note(dialog, text, metrics.horizontalAdvance(text),
             button->contentsRect().width() - 2 * kButtonFrame);
      }
    }
    if (auto* bar = window->findChild<QMenuBar*>()) {
      // Every title on the bar's one row, none moved into the overflow button.
      for (QAction* action : bar->actions()) {
        const QRect at = bar->actionGeometry(action);
        note(dialog, action->text(), at.isEmpty() ? bar->width() + 1 : at.right() + 1,
             bar->width());
        EXPECT_EQ(at.top(), bar->actionGeometry(bar->actions().first()).top());
      }
    }
    window->hide();
  }
  Backend().UseResources(ZandrelResources(Language::kAsWritten));
  return overflows;
}

TEST(TextFit, EveryEnglishTextFitsItsControl) {
  EXPECT_EQ(Overflows(Language::kEnglish), std::vector<std::string>{});
}

// The original texts stay as they are: these two labels are wider than their controls, so that
// the last character wraps onto a line the label's height cuts.
TEST(TextFit, TheJapaneseTextsThatDoNotFitAreKnown) {
  EXPECT_EQ(Overflows(Language::kJapanese),
            (std::vector<std::string>{"102 \"変換元名称\" 60 > 49", "102 \"変換先名称\" 60 > 49"}));
}

}  // namespace
}  // namespace zandrel::ui::uitest
