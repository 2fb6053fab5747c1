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
  // The caption clock runs from the window's creation; the test window has no clock.
  FShowTimer.stop();
  FEngine.SetupTest();
}

void TKeyForm::PushPttButtonClick() { FPort.SetPttLine(true); }

void TKeyForm::ReleasePttButtonClick() { FPort.SetPttLine(false); }

void TKeyForm::PushKeyButtonClick() { FEngine.PushTestKey(); }

void TKeyForm::ReleaseKeyButtonClick() { FEngine.ReleaseTestKey(); }

}  // namespace vorel::transmit
