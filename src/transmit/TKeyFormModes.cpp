// The set-up of the transmit window (mode 0) and of the port windows (1, 2).
#include <QString>

#include "transmit/Latin1.h"
#include "transmit/TKeyForm.h"

namespace vorel::transmit {

namespace {

constexpr int ReasonHeight = 40;
constexpr int ButtonY = 90;

// PortNumber below 20 is COMn, 20 and 21 are LPT1 and LPT2.
struct PortLabel {
  bool Parallel;
  int Number;
  QString Device() const { return (Parallel ? QStringLiteral("LPT") : QStringLiteral("COM")) + QString::number(Number); }
  QString Kind() const { return Parallel ? QStringLiteral("parallel") : QStringLiteral("serial"); }
};

PortLabel LabelOfPort(std::uint8_t portNumber) {
  const bool parallel = portNumber >= 20;
  return {parallel, parallel ? portNumber - 19 : portNumber};
}

}  // namespace

void TKeyForm::SetupTransmit() {
  SetShown({&GrayLabel, &SpeedLabel, &TextLabel, &RepeatLabel}, true);
  SetShown({&BlueLabel, &BlackLabel, &TextEdit, &MsgLabel, &EditBitBtn, &TxBitBtn, &PushPttButton,
            &ReleasePttButton, &PushKeyButton, &ReleaseKeyButton},
           false);
  SetCancelKind(BitBtnKind::Cancel, QStringLiteral("Cancel"));
  CancelBitBtn.show();
  // The QSO preview writes into TextLabel; here it labels the text line again.
  SetText(TextLabel, QStringLiteral("Text : "));
  SetText(SpeedLabel, ModeWord() + QString::number(FSettings.DotLengthMs / 1000) + QStringLiteral(" s dot"));
  FEngine.SetupTransmit();
}

void TKeyForm::SetupPortWindow(const QString& caption) {
  SetShown({&GrayLabel, &BlueLabel, &BlackLabel, &TextEdit}, false);
  FShowTimer.stop();
  setWindowTitle(caption);
  SetShown({&SpeedLabel, &TextLabel, &RepeatLabel}, false);
  MsgLabel.show();
  SetCancelKind(BitBtnKind::Ok, QStringLiteral("OK"));
  CancelBitBtn.hide();
  SetShown({&EditBitBtn, &TxBitBtn, &PushPttButton, &ReleasePttButton, &PushKeyButton, &ReleaseKeyButton},
           false);
}

void TKeyForm::SetupOpenPort() {
  const PortLabel port = LabelOfPort(FSettings.PortNumber);
  SetupPortWindow(QStringLiteral("Initializing ") + port.Kind() + QStringLiteral(" port"));
  FMessages.ShowMessageBox(
      QStringLiteral("---  WARNING  ---  WARNING  --- WARNING  --- WARNING  ---"),
      QStringLiteral("Port outputs can be unstable during initialisation of ") + port.Device() +
          QStringLiteral(", beware of unintentional transmitting !"),
      WarningRed(), true);
  const QString initialisation = QStringLiteral("Initialisation of ") + port.Device();
  // The program ending meanwhile (a signal) closed the window: no consent either.
  if (FRun.DialogCancelled || FState.CloseAllowed) {
    SetText(MsgLabel, initialisation + QStringLiteral(" Cancelled"));
    FRun.PortOpen = false;
  } else if (FPort.OpenPort(port.Parallel, static_cast<std::uint8_t>(port.Number))) {
    SetText(MsgLabel, initialisation + QStringLiteral(" successful"));
    FPort.SetKeyLine(false);
    FPort.SetPttLine(false);
    FRun.PortOpen = true;
  } else {
    SetText(MsgLabel, initialisation + QStringLiteral(" failed"));
    ShowFailureReason(FromLatin1(FPort.FailureReason()));
    FSettings.PortNumber = 0;
    FRun.PortOpen = false;
  }
  CancelBitBtn.show();
  CancelBitBtn.setFocus();
}

void TKeyForm::SetupReleasePort() {
  const PortLabel port = LabelOfPort(FSettings.PortNumber);
  SetupPortWindow(QStringLiteral("Releasing ") + port.Kind() + QStringLiteral(" port"));
  FPort.SetKeyLine(false);
  FPort.SetPttLine(false);
  const bool released = FPort.ReleasePort();
  SetText(MsgLabel, QStringLiteral("Release of ") + port.Device() +
                        (released ? QStringLiteral(" successful") : QStringLiteral(" failed")));
  CancelBitBtn.show();
  CancelBitBtn.setFocus();
  FRun.PortOpen = false;
}

// The reason goes on its own line under the result, the OK button below it.
void TKeyForm::ShowFailureReason(const QString& reason) {
  if (reason.isEmpty()) return;
  SetText(ReasonLabel, reason);
  ReasonLabel.show();
  setFixedSize(ClientWidth, ClientHeight + ReasonHeight);
  CancelBitBtn.move(CancelBitBtn.x(), ButtonY + ReasonHeight);
}

void TKeyForm::HideFailureReason() {
  ReasonLabel.hide();
  setFixedSize(ClientWidth, ClientHeight);
  CancelBitBtn.move(CancelBitBtn.x(), ButtonY);
}

}  // namespace vorel::transmit
