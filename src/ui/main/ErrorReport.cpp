/*
 * Runs each event inside DeliverReportingErrors while FBox is set, and hands it straight to
 * QApplication otherwise.
 */
#include "ui/main/ErrorReport.h"

namespace vorel::ui {

bool VorelApplication::notify(QObject* receiver, QEvent* event) {
  if (FBox == nullptr) return QApplication::notify(receiver, event);
  return DeliverReportingErrors(*FBox, [&] { return QApplication::notify(receiver, event); });
}

}  // namespace vorel::ui
