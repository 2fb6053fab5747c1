/*
 * Decides whether a transmission may start and whether a run's settings can work at all.
 * StartAllowed and AudioValuesAllowed print their refusals on Err and return false, while the
 * fault functions return texts and leave printing to the caller. RunSettingsFault and
 * TimetableRunFaults both begin with RunOutputsFault, so a single text and a timetable have the
 * same port rules.
 */
#include "cli/TransmitStart.h"

#include "core/TextConv.h"
#include "engine/StartChecks.h"
#include "settings/AudioConfig.h"
#include "settings/OutputConfig.h"
#include "settings/PortRef.h"

namespace vorel::cli {

namespace {

constexpr std::string_view NameTheCard = " name the card there (output=default, or a device vorel-cli probe lists)";

}  // namespace

bool TakeStartTime(CommandContext& c) {
  const std::optional<std::string> later = c.Args.Value("--later");
  if (!later) return true;
  // 235959 passes, while 240000 is refused for its hour. StartTime is changed after this check, so
  // a bad value leaves it as it was.
  if (!core::IsValidStartTime(*later)) {
    throw UsageError("--later takes a time of day HHMMSS (000000 to 235959), not '" + *later + "'");
  }
  c.Settings.StartTime = *later;
  return false;
}

bool StartAllowed(CommandContext& c, bool withRepeatCheck) {
  const auto refusal = engine::StartRefusal(c.Settings, withRepeatCheck);
  // The digital beacon names every [digital] value that stands in the way, not the first alone.
  const settings::DigitalConfig* digital = c.Settings.DigitalChosen() ? &*c.Settings.Digital : nullptr;
  // The list replaces the single refusal when the choice itself is sound but its values are not; a
  // ChoiceProblem is reported through the refusal below.
  if (refusal && digital && digital->ChoiceProblem.empty() && !digital->Problems.empty()) {
    for (const std::string& problem : digital->Problems) c.Err << problem << '\n';
  } else if (refusal) {
    c.Err << *refusal << '\n';
  }
  // With the sound card off, the [audio] values are not looked at and cannot stop the start.
  if (refusal || !settings::ReadAudioConfig(c.Side).Enabled()) return !refusal;
  return AudioValuesAllowed(c);
}

bool AudioValuesAllowed(CommandContext& c) {
  const std::string refusal = settings::AudioRefusal(c.SideConfigPath.string(), c.Side);
  if (!refusal.empty()) c.Err << refusal << '\n';
  return refusal.empty();
}

std::optional<std::string> RunOutputsFault(const settings::KeyerSettings& s, const settings::SideConfig& side) {
  const settings::PortRef port = settings::PortRef::Of(s.PortNumber);
  if (port.IsNone()) {
    return "no port is set (PortNumber=0); choose one with --set PortNumber=N"
           " (1 to 9 for COM1 to COM9, 20 LPT1, 21 LPT2)";
  }
  // The GPIO settings are read for a GPIO port alone, so a problem in them does not stop a run on
  // another port.
  if (port.Gpio()) {
    const settings::GpioConfig gpio = settings::ReadGpioConfig(side);
    if (!gpio.Problem.empty()) return gpio.Problem;
  }
  return std::nullopt;
}

std::vector<std::string> TimetableRunFaults(const ChosenTimetable& chosen, const settings::KeyerSettings& s,
                                            const settings::SideConfig& side) {
  // Collects the faults and does not stop at the first, so one attempt names the port and each
  // digital slot.
  std::vector<std::string> faults;
  if (const auto outputs = RunOutputsFault(s, side)) faults.push_back(*outputs);
  // With the sound card on, the digital slots can sound, which leaves the port as the one possible
  // fault.
  if (settings::ReadAudioConfig(side).Enabled()) return faults;
  for (const timetable::PlannedSlot& slot : chosen.Plan.Slots) {
    if (!slot.Settings.Digital) continue;
    faults.push_back(timetable::SlotName(chosen.Table, slot.Source) +
                     ": a digital slot sounds from the sound card, and [audio] output=none in vorel.ini;" +
                     std::string(NameTheCard));
  }
  return faults;
}

std::optional<std::string> RunSettingsFault(const settings::KeyerSettings& s, const settings::SideConfig& side,
                                            bool endless) {
  // Returns the first fault found, the outputs before the text.
  if (const auto outputs = RunOutputsFault(s, side)) return outputs;
  if (s.DigitalChosen() && !settings::ReadAudioConfig(side).Enabled()) {
    return "the digital beacon sounds from the sound card, and [audio] output=none in vorel.ini;" +
           std::string(NameTheCard);
  }
  // The digital beacon sends no Morse text.
  const std::string n = std::to_string(int{s.SelectedText});
  // Has to come before SelectedTextRef below, which is then asked for texts 1 to 10 alone.
  if (!s.DigitalChosen() && (s.SelectedText < 1 || s.SelectedText > 10)) {
    return "SelectedText=" + n + " names no text (1 to 10)";
  }
  // A text of spaces alone counts as empty too, since the search finds no other character in
  // either.
  if (!s.DigitalChosen() && s.SelectedTextRef().View().find_first_not_of(' ') == std::string_view::npos) {
    return "text " + n + " is empty (SelectedText=" + n + "), so nothing would be sent; give it one with --set Texts" +
           n + "=TEXT";
  }
  // Zero stands for endless repeats, so a RepeatCount of 3 contradicts --endless and is refused,
  // not overridden.
  if (endless && s.RepeatCount != 0) {
    return "--endless sends endless repeats: set RepeatCount=0 (it is " + std::to_string(int{s.RepeatCount}) + ")";
  }
  return std::nullopt;
}

}  // namespace vorel::cli
