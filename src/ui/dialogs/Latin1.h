#pragma once

#include <QByteArrayView>
#include <QString>
#include <string>
#include <string_view>

namespace vorel::ui {

// The stored texts hold one Latin-1 byte per character; edit boxes hold QStrings.
inline QString FromLatin1(std::string_view text) {
  return QString::fromLatin1(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}
// Characters outside Latin-1 become "?" (the text edit boxes refuse them as typed).
inline std::string ToLatin1(const QString& text) {
  return text.toLatin1().toStdString();
}

}  // namespace vorel::ui
