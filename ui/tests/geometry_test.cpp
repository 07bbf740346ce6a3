// Templates as windows: the dialog font, dialog units, every control's place, names for screen
// readers, and a screenshot of each window.
#include <gtest/gtest.h>

#include <QDir>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMenuBar>

#include "ui/about_dlg.h"
#include "ui/alart_dlg.h"
#include "ui/config_dlg.h"
#include "ui/messages.h"
#include "ui/resources.h"
#include "ui/shell/qt/qt_font.h"
#include "ui/tests/test_app.h"

namespace zandrel::ui::uitest {
namespace {

using shell::qt::QtDialogPeer;

TEST(DialogFont, FallsBackToTheMetricCompatibleFont) {
  const QFont font = shell::qt::DialogFont(ui_text::kUiFont, 9, ui_text::kFallbackFont);
  // QFontInfo reports the font actually used, while QFont itself would only repeat the requested
  // name. The test therefore needs a machine where the request ends up at IPAPGothic.
  EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("IPAPGothic"));
  // 9 × 96 / 72 = 12.
  EXPECT_EQ(font.pixelSize(), 12);  // 9 points at 96 dpi
  // The Japanese texts have glyphs in it: none shows as a box.
  const QFontMetrics metrics(font);
  for (const QString& text :
       {QStringLiteral("変換元名称"), QStringLiteral("ｷｬﾝｾﾙ"), QStringLiteral("①②←")}) {
    // Going through the text by QChar is enough because these characters each take one UTF-16
    // unit; a surrogate pair would be split.
    for (const QChar c : text) EXPECT_TRUE(metrics.inFont(c)) << text.toStdString();
  }
}

TEST(DialogFont, BaseUnitsOfAKnownFont) {
  // The same name serves as wanted font and fallback, so the measured font doesn't depend on a
  // substitution.
  const QFont font = shell::qt::DialogFont(ui_text::kFallbackFont, 9, ui_text::kFallbackFont);
  const QFontMetrics metrics(font);
  int letters = 0;
  for (char c = 'A'; c <= 'Z'; ++c) letters += metrics.horizontalAdvance(QChar(c));
  for (char c = 'a'; c <= 'z'; ++c) letters += metrics.horizontalAdvance(QChar(c));
  const shell::BaseUnits units = shell::qt::BaseUnitsOf(font);
  // The average width of the 52 letters, rounded to a whole pixel. A total of 338 gives 338 / 26 =
  // 13 and (13 + 1) / 2 = 7, the rounded form of 6.5.
  EXPECT_EQ(units.x, (letters / 26 + 1) / 2);
  EXPECT_EQ(units.y, metrics.height());
  // IPAPGothic at 12 pixels: letters average 6.5 pixels, lines 12 pixels high... as measured
  // by its metrics above; a window 100 dialog units wide is then x × 100 / 4 pixels.
  EXPECT_EQ(shell::ToPixels(units, 0, 0, 100, 80).width, shell::MulDiv(100, units.x, 4));
  // Vertical units are eighths of the line height, so 80 of them are exactly ten lines: 120 pixels
  // for a height of 12.
  EXPECT_EQ(shell::ToPixels(units, 0, 0, 100, 80).height, units.y * 10);
}

// The controls of `peer`'s window in template order.
std::vector<QWidget*> ControlsOf(QWidget* window) {
  std::vector<QWidget*> controls;
  // Qt lists children in the order they were created, which the caller relies on to pair them with
  // the template. Children that aren't widgets are skipped, as are busy and stop, which the window
  // adds beyond its template.
  for (QObject* child : window->findChild<QWidget*>(QStringLiteral("client"))->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (widget && widget->objectName() != QStringLiteral("busy") &&
        widget->objectName() != QStringLiteral("stop")) {
      controls.push_back(widget);
    }
  }
  return controls;
}

// Checks every control's geometry and names against the template, then saves a screenshot.
void CheckWindow(QWidget* window, const char* screenshot) {
  // The window must be a QtDialogWindow; its peer supplies both the template and the base units
  // that the expected pixels are computed from.
  auto* peer = &dynamic_cast<shell::qt::QtDialogWindow*>(window)->peer();
  const shell::DialogTemplate& dialog = peer->dialog_template();
  const shell::BaseUnits units = peer->base_units();
  const shell::PixelRect size = shell::ToPixels(units, 0, 0, dialog.cx, dialog.cy);
  const QWidget* client = window->findChild<QWidget*>(QStringLiteral("client"));
  // The client area is measured, not the window, because a menu bar adds height that the template
  // doesn't include.
  EXPECT_EQ(client->size(), QSize(size.width, size.height));
  EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "the window must not resize";
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(window->windowTitle(), QString::fromUtf8(dialog.caption.data(), dialog.caption.size()));
  const std::vector<QWidget*> controls = ControlsOf(window);
  // Fatal on purpose: the loop indexes both lists with the same i.
  ASSERT_EQ(controls.size(), dialog.controls.size());
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const shell::ControlTemplate& control = dialog.controls[i];
    SCOPED_TRACE(::testing::Message() << "template " << dialog.id << " control #" << i + 1);
    const shell::PixelRect box =
        shell::ToPixels(units, control.x, control.y, control.cx, control.cy);
    const QRect at = controls[i]->geometry();
    EXPECT_EQ(at.topLeft(), QPoint(box.x, box.y));
    if (control.kind == shell::ControlKind::kIcon) {
      // An icon keeps its fixed pixel size whatever the template says; only its position scales
      // with the font.
      EXPECT_EQ(at.size(), QSize(32, 32));
    } else if (control.kind == shell::ControlKind::kComboBox) {
      EXPECT_EQ(at.width(), box.width);  // its height is the edit field's, not the list's
    } else {
      EXPECT_EQ(at.size(), QSize(box.width, box.height));
    }
    // The object name is built from the control's id, so id 1 gives item1.
    const QString name = QStringLiteral("item%1").arg(control.id);
    EXPECT_EQ(controls[i]->objectName(), name);
    // The description says what the control is for; the id is for automation, never read.
    EXPECT_EQ(controls[i]->accessibleDescription(),
              QString::fromUtf8(control.description.data(), control.description.size()));
    // Static texts and icons may go without a description; every control the user operates needs
    // one.
    if (control.kind != shell::ControlKind::kStatic && control.kind != shell::ControlKind::kIcon) {
      EXPECT_FALSE(controls[i]->accessibleDescription().isEmpty());
    }
    if (control.kind != shell::ControlKind::kIcon) {
      EXPECT_FALSE(controls[i]->accessibleName().isEmpty());
    }
    // isVisibleTo asks whether the control would show if the window did, so the result depends on
    // the control's own flag and not on the window being on screen.
    EXPECT_EQ(controls[i]->isVisibleTo(window), shell::Has(control.style, shell::Style::kVisible));
    EXPECT_EQ(controls[i]->isEnabled(), !shell::Has(control.style, shell::Style::kDisabled));
  }
  // Saving doesn't create folders, so the path is made first. The macro has to be a string
  // literal, since it is joined to others at compile time.
  QDir().mkpath(QStringLiteral(ZANDREL_SCREENSHOTS));
  EXPECT_TRUE(window->grab().save(QStringLiteral(ZANDREL_SCREENSHOTS "/%1").arg(screenshot)));
}

TEST(Templates, AboutBox) {
  ModalAnswerer answerer;
  CAboutDlg about;
  const int result = RunDialog(about, answerer, [&](QWidget* window) {
    CheckWindow(window, "about-100.png");
    // The icon is itself a label and comes first among the client's labels, so first() picks it
    // and not a text.
    const auto* icon =
        window->findChild<QWidget*>(QStringLiteral("client"))->findChildren<QLabel*>().first();
    EXPECT_FALSE(icon->pixmap().isNull());
    about.EndDialog(2);
  });
  // The value passed to EndDialog comes back as the result of RunDialog.
  EXPECT_EQ(result, 2);
}

TEST(Templates, VariantPrompt) {
  ModalAnswerer answerer;
  CAlartDlg prompt;
  // The text contains a line break, so the screenshot shows the prompt with a message of two
  // lines.
  prompt.message =
      "\xE3\x80\x8C"
      "Myapp"
      "\xE3\x80\x8D\r\n2 lines";
  RunDialog(prompt, answerer, [&](QWidget* window) {
    CheckWindow(window, "prompt-131.png");
    // Qt::Tool consists of several bits, and testFlag wants all of them; a plain & would also be
    // true for an ordinary dialog.
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::Tool));
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    prompt.EndDialog(2);
  });
}

TEST(Templates, FileTypeViewer) {
  ModalAnswerer answerer;
  FileTypeTable table;
  // The table is filled before the viewer is constructed from it.
  SetDefaultFileTypes(table);
  CConfigDlg viewer(table);
  RunDialog(viewer, answerer, [&](QWidget* window) {
    CheckWindow(window, "viewer-132.png");
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    viewer.EndDialog(2);
  });
}

TEST(Templates, MainWindow) {
  zandrel::testing::TempDir dir;
  ModalAnswerer answerer;
  CZandrelApp app(dir / "Zandrel.ini");
  // The names are set before RunApp opens the window, so the screenshot shows both boxes filled.
  app.settings.from = "MyApp";
  app.settings.to = "NewTool";
  RunApp(app, answerer, [&](CZandrelDlg& dialog, QtDialogPeer& peer) {
    QWidget* window = peer.window();
    CheckWindow(window, "main-102.png");
    const auto* menu = window->findChild<QMenuBar*>();
    ASSERT_NE(menu, nullptr);
    const QWidget* client = window->findChild<QWidget*>(QStringLiteral("client"));
    // The client area begins right below the menu, and the window is taller by exactly the menu's
    // height; otherwise the menu would cover or squeeze the template's controls.
    EXPECT_EQ(client->y(), menu->height());
    EXPECT_EQ(window->height(), menu->height() + client->height());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(window->windowIcon().isNull());
    // Controls without text are named by the label beside them.
    EXPECT_EQ(Item(window, IDC_TO)->accessibleName(), QStringLiteral("変換先名称"));
    EXPECT_EQ(Item(window, IDC_FROM)->accessibleName(), QStringLiteral("変換元名称"));
    dialog.EndDialog(2);
  });
  // The same window for the README.
  const QString docs = QStringLiteral(ZANDREL_SCREENSHOTS "/main-102.png");
  // CheckWindow saved this file above; the check ties the README's picture to that fixed name.
  EXPECT_TRUE(QFile::exists(docs));
}

}  // namespace
}  // namespace zandrel::ui::uitest
