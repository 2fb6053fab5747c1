// The transmitter test (KeyFormMode 3): the PTT/DFCW and key lines by hand,
// with the periodic stop identification while the key is held.
#include "transmit/TKeyForm.h"

namespace vorel::transmit {

void TKeyForm::SetupTest() {
  SetShown({&GrayLabel, &BlueLabel, &BlackLabel, &TextEdit, &SpeedLabel, &TextLabel, &RepeatLabel,
            &MsgLabel, &EditBitBtn, &TxBitBtn},
           false);
  SetCancelKind(BitBtnKind::Cancel, QStringLiteral("Cancel"));
  CancelBitBtn.show();
  SetShown({&PushPttButton, &ReleasePttButton, &PushKeyButton, &ReleaseKeyButton}, true);
  // The limit is the runtime's: a carrier left on goes off by itself.
  PushKeyButton.setToolTip(QStringLiteral("Holds the carrier for at most %1 minutes")
                               .arg(runtime::TransmitterRuntime::TestCarrierLimitMs / 60'000));
  // The caption clock runs from the window's creation; the test window has no clock.
  FRuntime.SetCaptionClock(false);
  FRuntime.SetupTest();
}

// Each push shows at once on the indicators: no tick runs in the test.
void TKeyForm::PushPttButtonClick() {
  FRuntime.SetPttLine(true);
  RefreshLiveView();
}

void TKeyForm::ReleasePttButtonClick() {
  FRuntime.SetPttLine(false);
  RefreshLiveView();
}

void TKeyForm::PushKeyButtonClick() {
  FRuntime.PushTestKey();
  RefreshLiveView();
}

void TKeyForm::ReleaseKeyButtonClick() {
  FRuntime.ReleaseTestKey();
  RefreshLiveView();
}

}  // namespace vorel::transmit
