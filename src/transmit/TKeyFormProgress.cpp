// The engine's host: timers, captions, the progress labels, the status line
// and the caption clock.
#include <QEventLoop>
#include <QTimer>

#include "transmit/Latin1.h"
#include "transmit/TKeyForm.h"

namespace vorel::transmit {

void TKeyForm::SetKeyTimerEnabled(bool enabled) {
  if (enabled) {
    FKeyTimer.start(TickMs);
  } else {
    FKeyTimer.stop();
  }
}

void TKeyForm::SetShowTimerEnabled(bool enabled) {
  if (enabled) {
    FShowTimer.start(TickMs);
  } else {
    FShowTimer.stop();
  }
}

void TKeyForm::SetCaption(std::string_view caption) { setWindowTitle(FromLatin1(caption)); }

QLabel& TKeyForm::LabelOf(engine::HostLabel label) {
  switch (label) {
    case engine::HostLabel::Gray: return GrayLabel;
    case engine::HostLabel::Blue: return BlueLabel;
    case engine::HostLabel::Black: return BlackLabel;
    case engine::HostLabel::Time: return TimeLabel;
    case engine::HostLabel::Repeat: return RepeatLabel;
  }
  return TimeLabel;
}

void TKeyForm::SetLabelText(engine::HostLabel label, std::string_view text) {
  SetText(LabelOf(label), FromLatin1(text));
}

void TKeyForm::SetLabelVisible(engine::HostLabel label, bool visible) { LabelOf(label).setVisible(visible); }

void TKeyForm::SetEditButtonEnabled(bool enabled) { EditBitBtn.setEnabled(enabled); }

void TKeyForm::CloseWindow() { done(QDialog::Accepted); }

void TKeyForm::QsoTransmissionEnded() {
  TxBitBtn.setText(QStringLiteral("TX"));
  TxBitBtn.show();
  // A start time serves one transmission and is gone now: the start field
  // shows so, or the next TX would take it again and wait a whole day.
  if (FQsoField == 3) PutEditText(FromLatin1(FSettings.StartTime.View()));
}

// A nested event loop until the deadline on the tick counter: the window
// repaints, its caption clock runs and Cancel works meanwhile.
void TKeyForm::WaitMs(std::uint16_t ms) {
  const std::uint32_t start = FClock.TickMs();
  QEventLoop loop;
  QTimer deadline;
  deadline.setSingleShot(true);
  deadline.setTimerType(Qt::PreciseTimer);
  connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
  for (std::uint32_t passed = 0; passed < ms; passed = FClock.TickMs() - start) {
    deadline.start(static_cast<int>(ms - passed));
    loop.exec();
  }
}

void TKeyForm::ShowTimerTimer() {
  const QString clock = Clock();
  if (FRun.KeyFormMode == 4) {
    setWindowTitle(QsoCaption() + QStringLiteral("        ") + clock);
  } else if (isMinimized()) {
    setWindowTitle(QStringLiteral("Vorel"));
  } else {
    setWindowTitle(FromLatin1(FState.WaitingCaption.View()) + QStringLiteral("            ") + clock);
  }
}

}  // namespace vorel::transmit
