// New settings during a beacon (a service re-read its files): taken where a
// repeat begins, so a text is always sent with the settings it began with.

#include "engine/KeyingEngine.h"

namespace vorel::engine {

void KeyingEngine::TakeSettingsAtNextStart(const settings::KeyerSettings& settings) { FNextSettings = settings; }

void KeyingEngine::TakeNextSettings() {
  AdoptSettings(*FNextSettings);
  FNextSettings.reset();
  // The repeats go on from this start: the new text, its length and the new
  // interval after this repeat. The count is the run's: RepeatCount is the
  // total from the run's first start, so a reload never adds texts.
  const std::int32_t number = FState.TransmissionNumber;
  FState.RepeatMinutes = FSettings.RepeatInterval;
  SetUpRepeats();
  FState.TransmissionNumber = number;
  if (FSettings.RepeatCount > 0 && number > FSettings.RepeatCount) {
    // The new total is sent already.
    FState.EngineState = EngineState::Stopping;
    FEvents.SettingsTaken(FSettings);
    return;
  }
  FState.TxTextCopy = FSettings.SelectedTextRef();
  SetElementLengths(FSettings.DotLengthMs);
  FEvents.SettingsTaken(FSettings);
}

}  // namespace vorel::engine
