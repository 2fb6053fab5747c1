// The set-up of the transmit window (mode 0) and of the port windows (1, 2).
#include <QString>

#include "digital/DigitalMode.h"
#include "settings/PortRef.h"
#include "transmit/Latin1.h"
#include "transmit/TKeyForm.h"

namespace vorel::transmit {

void TKeyForm::SetupTransmit() {
  SetShown({&GrayLabel, &SpeedLabel, &TextLabel, &RepeatLabel}, true);
  SetShown({&BlueLabel, &BlackLabel, &TextEdit, &MsgLabel, &EditBitBtn, &TxBitBtn, &PushPttButton,
            &ReleasePttButton, &PushKeyButton, &ReleaseKeyButton},
           false);
  SetCancelKind(BitBtnKind::Cancel, QStringLiteral("Cancel"));
  CancelBitBtn.show();
  // The QSO preview writes into TextLabel; here it labels the text line again.
  SetText(TextLabel, QStringLiteral("Text : "));
  if (Timetable) {
    timetable::Plan plan = std::move(*Timetable);
    Timetable.reset();
    SetupTimetable(std::move(plan));
    return;
  }
  ShowSpeed();
  FRuntime.SetupTransmit();
  // From here on: the set-up's own texts came before its state was set.
  FAwaitingStart = true;
  UpdatePreviewButton();
}

void TKeyForm::ShowSpeed() {
  const settings::KeyerSettings& sent = SentSettings();
  if (sent.Digital) {
    // The digital beacon has no dots: its mode and its period say how it is sent.
    const digital::DigitalMode mode = sent.Digital->Mode;
    SetText(SpeedLabel, QString::fromLatin1(digital::ModeName(mode)) + QStringLiteral(" : ") +
                            QString::number(digital::PeriodSeconds(mode) / 60) + QStringLiteral(" min period"));
  } else {
    SetText(SpeedLabel, ModeWord() + QString::number(sent.DotLengthMs / 1000) + QStringLiteral(" s dot"));
  }
}

void TKeyForm::UpdatePreviewButton() {
  if (FAwaitingStart) {
    switch (FState.EngineState) {
      case engine::EngineState::WaitStartTime:
      case engine::EngineState::WaitIdStart:
      case engine::EngineState::DigitalWait: break;  // the digital beacon waits for its period
      // Set up to start now: it waits only for a synchronisation.
      case engine::EngineState::BeginTransmission:
        FAwaitingStart = settings::SyncPeriodMinutes(FSettings.SyncPeriod) > 0;
        break;
      default: FAwaitingStart = false; break;
    }
  }
  const bool hadFocus = PreviewButton.hasFocus();
  PreviewButton.setVisible(FAwaitingStart && ShowPreview != nullptr);
  // A hidden button keeps no focus for a Space to press.
  if (hadFocus && PreviewButton.isHidden()) CancelBitBtn.setFocus(Qt::OtherFocusReason);
}

void TKeyForm::SetupPortWindow(const QString& caption) {
  SetShown({&GrayLabel, &BlueLabel, &BlackLabel, &TextEdit}, false);
  FRuntime.SetCaptionClock(false);
  setWindowTitle(caption);
  SetShown({&SpeedLabel, &TextLabel, &RepeatLabel}, false);
  MsgLabel.show();
  SetCancelKind(BitBtnKind::Ok, QStringLiteral("OK"));
  CancelBitBtn.hide();
  SetShown({&EditBitBtn, &TxBitBtn, &PushPttButton, &ReleasePttButton, &PushKeyButton, &ReleaseKeyButton},
           false);
}

void TKeyForm::SetupOpenPort() {
  const settings::PortRef port = settings::PortRef::Of(FSettings.PortNumber);
  const QString device = FromLatin1(port.Name());
  SetupPortWindow(QStringLiteral("Initializing ") + FromLatin1(port.KindWord()) + QStringLiteral(" port"));
  // GPIO lines are requested as outputs already off, so unlike RTS and DTR
  // they do not glitch at opening: the warning says what can still key.
  const QString warning =
      port.Gpio()
          ? QStringLiteral("GPIO lines are taken with key and PTT/DFCW off; check the wiring, "
                           "beware of unintentional transmitting !")
          : QStringLiteral("Port outputs can be unstable during initialisation of ") + device +
                QStringLiteral(", beware of unintentional transmitting !");
  FMessages.ShowMessageBox(QStringLiteral("---  WARNING  ---  WARNING  --- WARNING  --- WARNING  ---"), warning,
                           WarningRed(), true);
  const QString initialisation = QStringLiteral("Initialisation of ") + device;
  // The program ending meanwhile (a signal) closed the window: no consent either.
  if (FRun.DialogCancelled || FState.CloseAllowed) {
    SetText(MsgLabel, initialisation + QStringLiteral(" Cancelled"));
    FRun.PortOpen = false;
  } else if (FRuntime.OpenPort(port)) {
    SetText(MsgLabel, initialisation + QStringLiteral(" successful"));
    FRun.PortOpen = true;
  } else {
    SetText(MsgLabel, initialisation + QStringLiteral(" failed"));
    ShowFailureReason(FromLatin1(FRuntime.PortFailureReason()));
    // The port keeps its number: an adapter not plugged in at one start is
    // tried again at the next, and Start stays off until a port opens.
    FRun.PortOpen = false;
  }
  CancelBitBtn.show();
  CancelBitBtn.setFocus();
}

void TKeyForm::SetupReleasePort() {
  const settings::PortRef port = settings::PortRef::Of(FSettings.PortNumber);
  SetupPortWindow(QStringLiteral("Releasing ") + FromLatin1(port.KindWord()) + QStringLiteral(" port"));
  const bool released = FRuntime.ReleasePort();
  SetText(MsgLabel, QStringLiteral("Release of ") + FromLatin1(port.Name()) +
                        (released ? QStringLiteral(" successful") : QStringLiteral(" failed")));
  CancelBitBtn.show();
  CancelBitBtn.setFocus();
  FRun.PortOpen = false;
}

// The reason goes on its own line under the result, the OK button below it.
void TKeyForm::ShowFailureReason(const QString& reason) {
  if (reason.isEmpty()) return;
  FReasonPlace = ReasonPlace::UnderResult;
  SetText(ReasonLabel, reason);
  ReasonLabel.show();
  Relayout();
}

// Under the bottom row and the live view, which stay as they are: the
// status line goes on.
void TKeyForm::ShowLineFailure(const QString& message) {
  QPalette look = ReasonLabel.palette();
  look.setColor(QPalette::WindowText, Qt::red);
  ReasonLabel.setPalette(look);
  FReasonPlace = ReasonPlace::UnderRow;
  SetText(ReasonLabel, message);
  ReasonLabel.show();
  Relayout();
}

void TKeyForm::HideFailureReason() {
  ReasonLabel.setPalette(palette());
  ReasonLabel.hide();
  FReasonPlace = ReasonPlace::None;
  Relayout();
}

}  // namespace vorel::transmit
