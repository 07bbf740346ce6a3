/*
 * Chooses a dialog's font and measures the letter width and line height that its dialog units are
 * computed from.
 */
#include "ui/shell/qt/qt_font.h"

#include <QFontInfo>
#include <QFontMetrics>

#include "ui/shell/qt/qt_text.h"

namespace zandrel::shell::qt {

QFont DialogFont(std::string_view family, int points, std::string_view fallback) {
  const QString name = FromUtf8(family);
  QFont font(name);
  font.setPixelSize(FontPixelSize(points, 96));
  // Qt silently substitutes a missing family, so the name of the font actually matched is
  // compared.
  if (QFontInfo(font).family() != name) {
    font = QFont(FromUtf8(fallback));
    // The replacement is a new QFont and needs its size set again.
    font.setPixelSize(FontPixelSize(points, 96));
  }
  return font;
}

BaseUnits BaseUnitsOf(const QFont& font) {
  const QFontMetrics metrics(font);
  const int width = metrics.horizontalAdvance(QString::fromLatin1(
      kBaseUnitLetters.data(), static_cast<qsizetype>(kBaseUnitLetters.size())));
  return shell::BaseUnitsOf(width, metrics.height());
}

}  // namespace zandrel::shell::qt
