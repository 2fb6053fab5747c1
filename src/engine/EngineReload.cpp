// New settings during a beacon (a service re-read its files): taken where a
// repeat begins, so a text is always sent with the settings it began with.

#include "core/Timing.h"
#include "engine/Captions.h"
#include "engine/KeyingEngine.h"
#include "settings/Cycle.h"

namespace vorel::engine {

void KeyingEngine::TakeSettingsAtNextStart(const settings::KeyerSettings& settings) { FNextSettings = settings; }

void KeyingEngine::TakeNextSettings() {
  FSettings = *FNextSettings;
  FNextSettings.reset();
  // The repeats count from this start, as after a Start: the new text, its
  // length, the new interval after this repeat and a new count.
  const core::Text70& text = FSettings.SelectedTextRef();
  FState.TxTextCopy = text;
  FState.RepeatMinutes = FSettings.RepeatInterval;
  if (FState.RepeatMinutes == 0) FState.RepeatMinutes = settings::CycleSeconds(FSettings) / 60 + 1;
  FState.TextSeconds =
      core::TextDuration(text.View(), FSettings.DotLengthMs, FSettings.KeyGapMs, 0, FSettings.Timing());
  FState.RepeatPending = std::int64_t{FState.RepeatMinutes} * 60 >= FState.TextSeconds;
  FState.TransmissionNumber = 1;
  SetElementLengths(FSettings.DotLengthMs);
  FEvents.TextChanged(EngineText::Text, text.Str() + " ");
  FEvents.TextChanged(EngineText::Repeat, RepeatSetupText(FSettings.RepeatCount, FState.RepeatMinutes,
                                                        settings::SyncPeriodMinutes(FSettings.SyncPeriod)));
  FEvents.SettingsTaken(FSettings);
}

}  // namespace vorel::engine
