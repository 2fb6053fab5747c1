#pragma once

#include <QApplication>
#include <exception>

#include "transmit/IMessageBox.h"

namespace vorel::ui {

// Delivers an event through deliver(); an error that escapes the handler is
// shown as the toolkit's default report (a box captioned "Vorel" with the
// error text and a full stop), the handler ends there and the program goes on.
template <typename Deliver>
bool DeliverReportingErrors(transmit::IMessageBox& box, Deliver&& deliver) {
  try {
    return deliver();
  } catch (const std::exception& error) {
    transmit::ReportToolkitError(box, error);
    return false;
  }
}

// The application object: every event goes through DeliverReportingErrors
// once a message window is set.
class VorelApplication : public QApplication {
 public:
  VorelApplication(int& argc, char** argv) : QApplication(argc, argv) {}

  // The message window the reports go to; null: errors are not caught.
  void SetErrorReport(transmit::IMessageBox* box) { FBox = box; }

  bool notify(QObject* receiver, QEvent* event) override;

 private:
  transmit::IMessageBox* FBox = nullptr;
};

}  // namespace vorel::ui
