/*
 * Holds the caller in a modal warning box when the clock is known to be unsynchronised.
 */
#include "transmit/ClockQuestion.h"

#include <QMessageBox>

namespace vorel::transmit {

bool StartOnThisClock(QWidget* parent, const hw::ClockHealthState& state) {
  if (!state.Known || state.Synchronised) return true;
  QMessageBox ask(QMessageBox::Warning, QStringLiteral("Warning"),
                  QStringLiteral("The clock is not synchronised: the transmission may start off its instant. "
                                 "Start anyway?"),
                  QMessageBox::Yes | QMessageBox::No, parent);
  // Enter and Escape both give No, so only a deliberate Yes starts.
  ask.setDefaultButton(QMessageBox::No);
  return ask.exec() == QMessageBox::Yes;
}

}  // namespace vorel::transmit
