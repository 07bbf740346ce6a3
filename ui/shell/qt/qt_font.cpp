#include "ui/shell/qt/qt_font.h"

#include <QFontInfo>
#include <QFontMetrics>

namespace zandrel::shell::qt {

QFont DialogFont(std::string_view family, int points) {
  const QString name = QString::fromUtf8(family.data(), static_cast<qsizetype>(family.size()));
  QFont font(name);
  font.setPixelSize(FontPixelSize(points, 96));
  if (QFontInfo(font).family() != name) {
    font = QFont(QString::fromLatin1(kFallbackFamily));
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
