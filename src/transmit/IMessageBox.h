#pragma once

#include <QColor>
#include <QString>
#include <exception>

namespace vorel::transmit {

// The program's one message window. The answer is left in
// RunState::DialogCancelled (true when Cancel was pressed).
class IMessageBox {
 public:
  virtual ~IMessageBox() = default;
  // An invalid QColor stands for the system button-face colour.
  virtual void ShowMessageBox(const QString& caption, const QString& text, const QColor& color,
                              bool withCancel) = 0;
};

// The colour of every "Error" and "Warning" message.
inline QColor ButtonFaceColor() { return {}; }
// The colour of the warning before a port is initialised.
inline QColor WarningRed() { return QColor(255, 0, 0); }

// The toolkit's default report of an error that escaped a command handler
// (in practice an empty numeric field): a box captioned "Vorel" with the
// error text and a full stop. The handler ends there; the program goes on.
inline void ReportToolkitError(IMessageBox& box, const std::exception& error) {
  box.ShowMessageBox(QStringLiteral("Vorel"), QString::fromUtf8(error.what()) + QLatin1Char('.'),
                     ButtonFaceColor(), false);
}

}  // namespace vorel::transmit
