#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace zandrel::shell::qt {

// Texts cross into Qt as UTF-8.
inline QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string ToUtf8(const QString& text) { return text.toUtf8().toStdString(); }

}  // namespace zandrel::shell::qt
