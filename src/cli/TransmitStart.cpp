#include "cli/TransmitStart.h"

#include "core/TextConv.h"
#include "engine/StartChecks.h"
#include "settings/AudioConfig.h"

namespace vorel::cli {

bool TakeStartTime(CommandContext& c) {
  const std::optional<std::string> later = c.Args.Value("--later");
  if (!later) return true;
  if (!core::IsValidStartTime(*later)) {
    throw UsageError("--later takes a time of day HHMMSS (000000 to 235959), not '" + *later + "'");
  }
  c.Settings.StartTime = *later;
  return false;
}

bool StartAllowed(CommandContext& c, bool withRepeatCheck) {
  const auto refusal = engine::StartRefusal(c.Settings, withRepeatCheck);
  if (refusal) c.Err << *refusal << '\n';
  if (refusal || !settings::ReadAudioConfig(c.Side).Enabled()) return !refusal;
  return AudioValuesAllowed(c);
}

bool AudioValuesAllowed(CommandContext& c) {
  const std::string refusal = settings::AudioRefusal(c.SideConfigPath.string(), c.Side);
  if (!refusal.empty()) c.Err << refusal << '\n';
  return refusal.empty();
}

}  // namespace vorel::cli
