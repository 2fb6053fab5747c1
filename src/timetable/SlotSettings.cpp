#include "timetable/SlotSettings.h"

#include "settings/AudioConfig.h"
#include "settings/DigitalConfig.h"

namespace vorel::timetable {

namespace {

constexpr std::uint8_t DefaultQrssRatio = 3;
constexpr std::uint8_t DefaultDfcwVariant = 1;  // single space

std::uint8_t VariantFor(const Slot& slot, const settings::KeyerSettings& base) {
  if (slot.Morse.ModeVariant) return *slot.Morse.ModeVariant;
  const bool dfcw = slot.Mode == SlotMode::Dfcw;
  // The same number means another timing in the other kind of mode.
  if (dfcw && base.DfcwMode && base.ModeVariant <= 2) return base.ModeVariant;
  if (!dfcw && !base.DfcwMode && (base.ModeVariant == 2 || base.ModeVariant == 3)) return base.ModeVariant;
  return dfcw ? DefaultDfcwVariant : DefaultQrssRatio;
}

}  // namespace

SlotSettings SettingsForSlot(const Slot& slot, const settings::KeyerSettings& base,
                             const settings::SideConfig& side) {
  SlotSettings out{.Settings = base};
  settings::KeyerSettings& s = out.Settings;
  s.RepeatCount = 1;
  s.RepeatInterval = 0;
  s.SyncPeriod = 0;
  s.StartTime = "";
  s.Digital.reset();
  if (slot.Mode == SlotMode::Digital) {
    // Read as [digital] with the slot's values in it, so each is checked as
    // there and a value the slot leaves to [digital] is named where it stands.
    settings::SideConfig withSlot = side;
    const DigitalOptions& d = slot.DigitalMessage;
    withSlot.SetValue(settings::DigitalSection, "mode", digital::ModeWord(slot.Digital));
    if (d.Call) withSlot.SetValue(settings::DigitalSection, "call", *d.Call);
    if (d.Grid) withSlot.SetValue(settings::DigitalSection, "grid", *d.Grid);
    if (d.Dbm) withSlot.SetValue(settings::DigitalSection, "dbm", std::to_string(*d.Dbm));
    if (d.AudioCentiHz)
      withSlot.SetValue(settings::DigitalSection, "audio_hz", settings::FormatCentiHz(*d.AudioCentiHz));
    settings::DigitalConfig config = settings::ReadDigitalConfig(withSlot);
    config.Chosen = true;
    config.ChoiceProblem.clear();  // [mode] digital= chooses a beacon of one mode, not the slot's
    config.SharePercent = 100;
    out.Problems = config.Problems;
    s.Digital = std::move(config);
    return out;
  }
  s.DfcwMode = slot.Mode == SlotMode::Dfcw;
  s.FskcwMode = slot.Mode == SlotMode::Fskcw;
  s.ModeVariant = VariantFor(slot, base);
  const MorseOptions& m = slot.Morse;
  if (m.DotLengthMs) s.DotLengthMs = *m.DotLengthMs;
  if (m.KeyGapMs) s.KeyGapMs = *m.KeyGapMs;
  if (m.SelectedText) s.SelectedText = *m.SelectedText;
  if (m.StartId) s.StartId.Enabled = *m.StartId;
  if (m.StopId) s.StopId.Enabled = *m.StopId;
  return out;
}

}  // namespace vorel::timetable
