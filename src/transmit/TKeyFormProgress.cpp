// The engine's host: timers, captions, the progress labels, the status line
// and the caption clock.
#include "engine/Captions.h"
#include "transmit/Latin1.h"
#include "transmit/TKeyForm.h"

namespace vorel::transmit {

void TKeyForm::CaptionChanged(std::string_view caption) { setWindowTitle(FromLatin1(caption)); }

QLabel& TKeyForm::LabelOf(engine::EngineText text) {
  switch (text) {
    case engine::EngineText::Text: return GrayLabel;
    case engine::EngineText::Current: return BlueLabel;
    case engine::EngineText::Sent: return BlackLabel;
    case engine::EngineText::Status: return TimeLabel;
    case engine::EngineText::Repeat: return RepeatLabel;
  }
  return TimeLabel;
}

namespace {

// A Morse text (70 characters and the space after the last) stays on one
// row; a longer one, such as the 162 channel symbols of a WSPR transmission,
// is cut into rows of equal length of at most MaxRowChars.
constexpr int OneRowChars = 71;
constexpr int MaxRowChars = 60;

}  // namespace

QString TKeyForm::ProgressRows(engine::EngineText text, const QString& value) {
  switch (text) {
    case engine::EngineText::Text: {
      const auto length = static_cast<int>(value.size());
      const int rows = (length + MaxRowChars - 1) / MaxRowChars;
      FProgressRowChars = length > OneRowChars ? (length + rows - 1) / rows : 0;
      break;
    }
    case engine::EngineText::Current:
    case engine::EngineText::Sent: break;
    case engine::EngineText::Status:
    case engine::EngineText::Repeat: return value;
  }
  if (FProgressRowChars == 0) return value;
  QString rows;
  for (qsizetype from = 0; from < value.size(); from += FProgressRowChars) {
    if (from > 0) rows += QLatin1Char('\n');
    rows += value.mid(from, FProgressRowChars);
  }
  return rows;
}

// The engine tells every step of a start by its texts (the status line each
// tick while it waits, the progress line as keying begins): the Preview
// button follows them.
void TKeyForm::TextChanged(engine::EngineText text, std::string_view value) {
  SetText(LabelOf(text), ProgressRows(text, FromLatin1(value)));
  UpdatePreviewButton();
  // The status line comes first in every tick, while the engine's record is
  // whole; the other texts come in the middle of a step.
  if (text == engine::EngineText::Status) RefreshLiveView();
}

void TKeyForm::TextShown(engine::EngineText text, bool shown) {
  QLabel& label = LabelOf(text);
  label.setVisible(shown);
  if (shown && !HasBox(label)) label.adjustSize();  // it may have been given its text while hidden
  UpdatePreviewButton();
  Relayout();
}

void TKeyForm::EditAllowed(bool allowed) { EditBitBtn.setEnabled(allowed); }

// A timetable hears its end after Cancel, which closes the window itself, or
// when its driver stopped by itself (the keying ended on a failure): then the
// window closes as a transmission that ended does, once the driver's call has
// returned, as closing ends the driver.
void TKeyForm::TransmissionEnded() {
  if (FTimetableStopping) return;
  if (!FDriver) {
    done(QDialog::Accepted);
    return;
  }
  FTimetableStopping = true;
  FState.CloseAllowed = true;
  QMetaObject::invokeMethod(this, [this] { done(QDialog::Accepted); }, Qt::QueuedConnection);
}

// A slot's start time is the plan's, not the one Start > Later keeps.
void TKeyForm::StartTimeCleared() {
  if (!FDriver) FSettings.StartTime = "";
}

void TKeyForm::OutputFailed(const hw::LineResult& failure) {
  // A line names its output (the composite fills it in); the tone does not.
  if (!failure.Output.empty()) FLinesFailed = true;
  ShowLineFailure(FromLatin1(failure.Device + ": " + failure.Error));
  RefreshLiveView();
}

void TKeyForm::LinesLost(const hw::LineResult&, std::string_view message, bool) {
  FLinesFailed = true;
  RefreshLiveView();
  ShowLineFailure(FromLatin1(message));
  if (OnLinesLost) OnLinesLost(FromLatin1(message));
}

// The lines are not lost: the message alone, in this window and the main window's.
void TKeyForm::KeyingInterrupted(std::string_view message) {
  RefreshLiveView();
  ShowLineFailure(FromLatin1(message));
  if (OnLinesLost) OnLinesLost(FromLatin1(message));
}

void TKeyForm::QsoLineEnded() {
  TxBitBtn.setText(QStringLiteral("TX"));
  TxBitBtn.show();
  // A start time serves one transmission and is gone now: the start field
  // shows so, or the next TX would take it again and wait a whole day.
  if (FQsoField == 3) PutEditText(FromLatin1(FSettings.StartTime.View()));
}

void TKeyForm::ShowTimerTimer() {
  const QString clock = Clock();
  if (FRun.KeyFormMode == settings::KeyFormMode::Qso) {
    setWindowTitle(QsoCaption() + QStringLiteral("        ") + clock);
  } else if (isMinimized()) {
    setWindowTitle(QStringLiteral("Vorel"));
  } else if (FDriver && !FSlotSetUp) {
    // The caption of the slot that ended is no longer true.
    setWindowTitle(FromLatin1(engine::TimetableWaitingCaption(ToLatin1(NextLabel.text()))) +
                   QStringLiteral("            ") + clock);
  } else {
    setWindowTitle(FromLatin1(FState.WaitingCaption.View()) + QStringLiteral("            ") + clock);
  }
}

}  // namespace vorel::transmit
