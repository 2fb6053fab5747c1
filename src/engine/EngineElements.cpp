// State Transmitting: the text, element by element, in QRSS and in DFCW.

#include "core/Morse.h"
#include "engine/KeyingEngine.h"
#include "engine/TimeOps.h"

namespace vorel::engine {

namespace {
constexpr char Dot = '.';
constexpr char Dash = '-';
constexpr char Space = ' ';
}  // namespace

void KeyingEngine::Transmitting() {
  AlarmStep();
  const std::size_t length = FState.TxText.Length();
  // Characters without a pattern send nothing, so once only they are left
  // the text is as good as loaded.
  const bool allLoaded = NextPatternIndex(FState.CharIndex) > length && FState.ElementPattern.Empty();
  if (FState.CharIndex > length + 1 || (allLoaded && TimeReached(FState.NextSwitchTime, Now()))) {
    EndOfText();
    return;
  }
  if (FState.ElementPattern.Empty() && FState.CharIndex <= length) LoadNextCharacter();
  FState.LastElement = FState.LastChar && FState.ElementPattern.Length() == 1;

  if (TimeReached(FState.NextSwitchTime, Now())) {
    if (FState.QskTxPhase) {
      QskTransmitDelayStep();
    } else if (!FState.ElementPattern.Empty()) {
      const char symbol = FState.ElementPattern.At(1);
      StartElement(symbol);
      FState.ElementPattern.DropFirst();
      if (symbol == Space) QskScheduleAfterSpace();
    }
  }
  if (FState.KeyIsDown) {
    if (FSettings.DfcwMode) DfcwKeyUpCheck();
    else if (Fskcw()) FskcwKeyUpCheck();
    else QrssKeyUpCheck();
  }
  QskReceiveCountdown();
}

void KeyingEngine::LoadNextCharacter() {
  // A character without a pattern is skipped here and now, so it takes no
  // time: the next one is loaded in the same tick.
  std::size_t index = 0;
  std::string_view pattern;
  do {
    index = FState.CharIndex;
    pattern = core::MorsePattern(FState.TxText.At(index));
    ++FState.CharIndex;
  } while (pattern.empty() && FState.CharIndex <= FState.TxText.Length());
  FState.ElementPattern = pattern;
  FState.LastChar = NextPatternIndex(FState.CharIndex) > FState.TxText.Length();
  ShowCharacterProgress(index);
}

void KeyingEngine::ShowCharacterProgress(std::size_t index) {
  const std::string_view text = FState.TxText.View();
  FEvents.TextChanged(EngineText::Current, text.substr(0, index));
  FEvents.TextShown(EngineText::Current, true);
  if (index > 1) {
    FEvents.TextChanged(EngineText::Sent, text.substr(0, index - 1));
    FEvents.TextShown(EngineText::Sent, true);
  }
}

std::size_t KeyingEngine::NextPatternIndex(std::size_t from) const {
  const std::size_t length = FState.TxText.Length();
  std::size_t index = from < 1 ? 1 : from;
  while (index <= length && core::MorsePattern(FState.TxText.At(index)).empty()) ++index;
  return index;
}

char KeyingEngine::FirstSymbolAt(std::size_t index) const {
  const std::string_view pattern = core::MorsePattern(FState.TxText.At(index));
  return pattern.empty() ? Space : pattern.front();
}

char KeyingEngine::PeekNextSymbol() const {
  if (!FState.ElementPattern.Empty()) return FState.ElementPattern.At(1);
  return FirstSymbolAt(NextPatternIndex(FState.CharIndex));
}

void KeyingEngine::StartElement(char symbol) {
  if (FSettings.DfcwMode) StartDfcwElement(symbol);
  else if (Fskcw()) StartFskcwElement(symbol);
  else StartQrssElement(symbol);
}

void KeyingEngine::StartQrssElement(char symbol) {
  if (symbol == Space) {
    FState.NextSwitchTime = AddMs(FState.NextSwitchTime, FState.DotPeriodMs);
    KeyWithSidetone(false);
    FState.KeyIsDown = false;
    return;
  }
  const std::int32_t period = symbol == Dot ? FState.DotPeriodMs : FState.DashPeriodMs;
  FState.NextSwitchTime = AddMs(FState.NextSwitchTime, QskLengthened(period));
  KeyWithSidetone(true);
  FState.KeyIsDown = true;
}

void KeyingEngine::StartDfcwElement(char symbol) {
  const std::int64_t d = FState.DfcwElementMs;
  if (symbol == Space) {
    const std::int64_t period = FSettings.ModeVariant == 0 ? d / 2 : FSettings.ModeVariant * d;
    FState.NextSwitchTime = AddMs(FState.NextSwitchTime, period);
    SetKey(false);
    if (FSettings.DfcwTones) CheckTone(FSpeaker.SpeakerOff());
    FState.KeyIsDown = false;
    return;
  }
  // The gap stays only between two equal elements of one character.
  FState.GapOmitted = FSettings.OmitGaps && FState.ElementPattern.At(2) != symbol;
  FState.NextSwitchTime = AddMs(FState.NextSwitchTime, FState.GapOmitted ? d : d + FSettings.KeyGapMs);
  SetKey(true);
  SetDfcwLineFor(symbol);
  if (FSettings.DfcwTones) ToneOn(symbol == Dot ? FSettings.DotToneHz : FSettings.DashToneHz);
  FState.KeyIsDown = true;
}

void KeyingEngine::SetDfcwLineFor(char symbol) {
  if (symbol == Dot) SetPtt(!FSettings.FskNormal);
  else if (symbol == Dash) SetPtt(FSettings.FskNormal);
}

void KeyingEngine::QrssKeyUpCheck() {
  if (MsUntil(FState.NextSwitchTime, Now()) >= FState.QrssGapMs) return;
  StopTransmissionLines();
  FState.KeyIsDown = false;
  if (FState.LastElement) {
    FState.CharIndex = static_cast<std::uint16_t>(FState.TxText.Length() + 2);  // the next tick ends the text
    return;
  }
  QskScheduleAtKeyUp();
}

void KeyingEngine::DfcwKeyUpCheck() {
  // Without a gap the key stays down into the next element.
  if (FState.GapOmitted || MsUntil(FState.NextSwitchTime, Now()) >= FSettings.KeyGapMs) return;
  SetKey(false);
  if (FSettings.DfcwTones) CheckTone(FSpeaker.SpeakerOff());
  FState.KeyIsDown = false;
  if (FState.LastElement) {
    FState.CharIndex = static_cast<std::uint16_t>(FState.TxText.Length() + 2);
    return;
  }
  PresetDfcwLine();
}

void KeyingEngine::PresetDfcwLine() {
  // The frequency of the next element is chosen while the key is up, looking
  // over the end of this character and over one space character.
  char symbol = PeekNextSymbol();
  if (symbol == Space) {
    const std::size_t next = NextPatternIndex(FState.CharIndex);
    symbol = FirstSymbolAt(next);
    if (symbol == Space) symbol = FirstSymbolAt(NextPatternIndex(next + 1));
  }
  SetDfcwLineFor(symbol);
}

void KeyingEngine::EndOfText() {
  if (FSettings.DfcwMode) SetPtt(false);
  if (Fskcw()) EndFskcwText();
  FState.CharIndex = 1;
  for (EngineText label : {EngineText::Current, EngineText::Sent}) {
    FEvents.TextChanged(label, "");
    FEvents.TextShown(label, false);
  }
  EndOfTextBookkeeping();
}

}  // namespace vorel::engine
