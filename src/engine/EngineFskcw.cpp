// State Transmitting in FSKCW: QRSS's elements and pauses, sent as two
// frequencies of one carrier that stays on for the whole text; and the
// transmitter switched on around a transmission in every mode.

#include "engine/KeyingEngine.h"
#include "engine/TimeOps.h"

namespace vorel::engine {

void KeyingEngine::TransmitterOn(bool on) {
  if (PttAroundText()) {
    SetPtt(on);
    return;
  }
  if (!on) SetPtt(false);  // the frequency line back at rest, as at every end
  if (on && FState.LinesLost) return;
  const hw::LineResult result = FLines.SetTransmitLine(on);
  if (result.Ok()) FTransmitHeld = on;
  Check(result);
}

void KeyingEngine::StartFskcwElement(char symbol) {
  if (symbol == ' ') {
    // The word pause: the carrier stays on the space frequency, set at the last key-up.
    FState.NextSwitchTime = AddMs(FState.NextSwitchTime, FState.DotPeriodMs);
    FState.KeyIsDown = false;
    return;
  }
  FState.NextSwitchTime = AddMs(FState.NextSwitchTime, symbol == '.' ? FState.DotPeriodMs : FState.DashPeriodMs);
  // The frequency first, so the first element's carrier starts on the mark.
  FskcwMark(true);
  SetKey(true);
  FState.KeyIsDown = true;
}

void KeyingEngine::FskcwKeyUpCheck() {
  // The Morse key goes up where QRSS's would: one dot length before the next boundary.
  if (MsUntil(FState.NextSwitchTime, Now()) >= FState.QrssGapMs) return;
  FState.KeyIsDown = false;
  if (FState.LastElement) {
    // The carrier ends on the mark of the last element.
    EndFskcwText();
    FState.CharIndex = static_cast<std::uint16_t>(FState.TxText.Length() + 2);  // the next tick ends the text
    return;
  }
  FskcwMark(false);
}

void KeyingEngine::FskcwMark(bool on) {
  SetPtt(FSettings.FskNormal ? !on : on);
  if (FSettings.SidetoneHz == 0) return;
  if (on) ToneOn(FSettings.SidetoneHz);
  else CheckTone(FSpeaker.SpeakerOff());
}

void KeyingEngine::EndFskcwText() {
  SetKey(false);
  SetPtt(false);
  if (FSettings.SidetoneHz > 0) CheckTone(FSpeaker.SpeakerOff());
}

}  // namespace vorel::engine
