// QSK: the PTT dropped in the pauses of a QRSS text and raised again a
// transmit delay before the next element is due.

#include <algorithm>

#include "engine/KeyingEngine.h"
#include "engine/TimeOps.h"

namespace vorel::engine {

namespace {

// A delay in ticks of the countdowns: delay div 100 + 1, kept to 1 .. 255 so
// that odd delays from a settings file can neither wrap nor end a phase at once.
std::uint8_t DelayTicks(std::int32_t delayMs) {
  return static_cast<std::uint8_t>(std::clamp<std::int32_t>(delayMs / 100 + 1, 1, 255));
}

}  // namespace

std::int64_t KeyingEngine::QskLengthened(std::int32_t periodMs) const {
  // Every dot and dash pays for the transmit delay, released around it or not,
  // so the boundaries after a released pause stay on schedule.
  return FSettings.QskMode != 0 ? std::int64_t{periodMs} + FSettings.QskTxDelayMs : periodMs;
}

void KeyingEngine::QskScheduleAtKeyUp() {
  bool release = false;
  switch (FSettings.QskMode) {
    case 1: release = true; break;
    case 2: release = PeekNextSymbol() == ' '; break;
    case 3:
      release = !FState.LastChar && PeekNextSymbol() == ' ' &&
                FState.TxText.At(NextPatternIndex(FState.CharIndex)) == ' ';
      break;
    default: break;
  }
  if (release) FState.QskRxTicks = DelayTicks(FSettings.QskRxDelayMs);
  if (FState.QskRxTicks == 0) return;
  FState.QskTxTicks = DelayTicks(FSettings.QskTxDelayMs);
  // Before a space the phase waits until the spaces have started.
  if (PeekNextSymbol() != ' ') QskStartTxPhase();
}

void KeyingEngine::QskScheduleAfterSpace() {
  if (FState.QskTxTicks > 0 && PeekNextSymbol() != ' ') QskStartTxPhase();
}

void KeyingEngine::QskStartTxPhase() {
  FState.NextSwitchTime = SubMs(FState.NextSwitchTime, FSettings.QskTxDelayMs);
  FState.QskPttRaised = false;
  FState.QskTxPhase = true;
}

void KeyingEngine::QskTransmitDelayStep() {
  if (!FState.QskPttRaised) {
    SetPtt(true);
    FState.QskPttRaised = true;
    // A PTT-off still counting down would cut the next element: drop it.
    FState.QskRxTicks = 0;
  }
  if (--FState.QskTxTicks == 0) FState.QskTxPhase = false;
}

void KeyingEngine::QskReceiveCountdown() {
  if (FState.QskRxTicks == 0) return;
  if (FState.QskRxTicks == 1) SetPtt(false);
  --FState.QskRxTicks;
}

}  // namespace vorel::engine
