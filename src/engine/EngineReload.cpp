// New settings during a beacon (a service re-read its files): taken where a
// repeat begins, so a text is always sent with the settings it began with.

#include "engine/KeyingEngine.h"

namespace vorel::engine {

void KeyingEngine::TakeSettingsAtNextStart(const settings::KeyerSettings& settings) { FNextSettings = settings; }

void KeyingEngine::TakeNextSettings() {
  AdoptSettings(*FNextSettings);
  FNextSettings.reset();
  // The repeats count from this start, as after a Start: the new text, its
  // length, the new interval after this repeat and a new count.
  FState.RepeatMinutes = FSettings.RepeatInterval;
  SetUpRepeats();
  FState.TxTextCopy = FSettings.SelectedTextRef();
  SetElementLengths(FSettings.DotLengthMs);
  FEvents.SettingsTaken(FSettings);
}

}  // namespace vorel::engine
