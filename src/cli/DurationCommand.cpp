/*
 * Prints how long a transmission takes, as name=value lines on Out. RunDuration tries its sources
 * in a fixed order, a timetable, then the digital beacon, then a Morse text from the argument or
 * the settings, and the first that applies ends the command. Warnings are printed as Warning=
 * lines and leave the exit status alone, while a timetable's refusals go to Err and make it
 * ExitUsage.
 */
#include <algorithm>

#include "cli/Command.h"
#include "cli/DigitalBeacon.h"
#include "cli/SettingFields.h"
#include "cli/TimetableChoice.h"
#include "core/TextConv.h"
#include "core/Timing.h"
#include "settings/AudioShaping.h"
#include "settings/Cycle.h"
#include "settings/PlannerWarnings.h"

namespace vorel::cli {

namespace {

// Rounds up, for times that are not negative: 1000 ms gives 1 and 1001 ms gives 2.
std::int64_t CeilSeconds(std::int64_t ms) { return (ms + 999) / 1000; }

// The cycle's plan: each slot's start, end and the time left before the
// next; what stands in the way of sending it on Err.
int TimetableDuration(CommandContext& c, const ChosenTimetable& chosen) {
  if (!c.Args.Arguments.empty())
    throw UsageError("duration TEXT times one text; a timetable's slots name their own texts");
  const timetable::Plan& plan = chosen.Plan;
  c.Out << "Timetable=" << chosen.Table.Source << '\n' << "CycleMinutes=" << plan.CycleMinutes << '\n';
  std::int64_t sendingSeconds = 0;
  for (const timetable::PlannedSlot& slot : plan.Slots) {
    const std::int64_t startSeconds = slot.StartMs / 1000;
    const std::int64_t endSeconds = CeilSeconds(slot.EndMs);
    // EndMs plus IdleMs is where the idle time ends. It is measured from the rounded end so that
    // the printed times add up: an end at 95200 ms with 24800 ms idle prints an end of 96 s and 24
    // s idle.
    const std::int64_t idleSeconds = (slot.EndMs + slot.IdleMs) / 1000 - endSeconds;
    sendingSeconds += endSeconds - startSeconds;
    const auto time = [](std::int64_t seconds) { return timetable::CycleTimeText(static_cast<std::int32_t>(seconds)); };
    c.Out << "Slot=" << time(startSeconds) << " to " << time(endSeconds)
          << (idleSeconds >= 0 ? ", idle " + time(idleSeconds) : ", into the next by " + time(-idleSeconds)) << ": "
          << slot.Source.Text << '\n';
  }
  // Slots that run into the next are counted in full, so the sum can exceed the cycle; the idle
  // time then stays at 0. In a 10 minute cycle, 432 s of sending leave 168.
  c.Out << "SendingSeconds=" << sendingSeconds << '\n'
        << "IdleSeconds=" << std::max<std::int64_t>(0, std::int64_t{plan.CycleMinutes} * 60 - sendingSeconds) << '\n';
  for (const std::string& warning : chosen.Check.Warnings) c.Out << "Warning=" << warning << '\n';
  for (const std::string& refusal : chosen.Check.Refusals) c.Err << "vorel-cli: " << refusal << '\n';
  // The plan has been printed by now even when it is refused, so the user can see the times behind
  // the refusal.
  return chosen.Check.Refusals.empty() ? ExitOk : ExitUsage;
}

int RunDuration(CommandContext& c) {
  std::optional<int> refused;
  if (const std::optional<ChosenTimetable> chosen = ChooseTimetable(c, refused)) return TimetableDuration(c, *chosen);
  // An empty choice alone does not say why: only with refused unset is there no timetable, and the
  // other sources get their turn.
  if (refused) return *refused;
  if (const std::optional<int> digital = DigitalDuration(c)) return *digital;
  const settings::KeyerSettings& s = c.Settings;
  // TEXT is timed as the text dialog times what is typed: in capitals.
  const std::string text =
      c.Args.Arguments.empty() ? s.SelectedTextRef().Str() : TypedText("TEXT", c.Args.Arguments.front());
  const std::int32_t seconds = core::TextDuration(text, s.DotLengthMs, s.KeyGapMs, 0, s.Timing());
  // CycleSeconds is taken from the settings as handed in, so it describes the stored selected text
  // even when TEXT is given.
  c.Out << "TextDuration=" << seconds << '\n'
        << "FormatDuration=" << core::FormatDuration(seconds) << '\n'
        << "CycleSeconds=" << settings::CycleSeconds(s) << '\n';
  // For TEXT as the selected text, in frames of the usual 10 minutes; where
  // the text starts is known only with a synchronisation.
  settings::KeyerSettings planned = s;
  if (!c.Args.Arguments.empty()) {
    // TEXT needs a numbered place to stand in, so a selection outside 1 to 10 becomes 1 before
    // SetText. This changes only the copy, not the context's settings.
    if (planned.SelectedText < 1 || planned.SelectedText > 10) planned.SelectedText = 1;
    planned.SetText(planned.SelectedText, text);
  }
  for (const std::string& warning : settings::PlannerWarnings(planned, settings::DefaultFrameMinutes)) {
    c.Out << "Warning=" << warning << '\n';
  }
  // The sound card's ramp and glide as these elements allow them.
  const settings::AudioConfig audio = settings::ReadAudioConfig(c.Side);
  // Uses the copy as well, so these notices and the planner's warnings speak of the same text.
  for (const std::string& notice : settings::ShapingNotices(audio, settings::ShapingFor(audio, planned))) {
    c.Out << "Warning=" << notice << '\n';
  }
  return ExitOk;
}

}  // namespace

// RunDuration reads only the first argument and relies on MaxArguments here: the parser refuses a
// second one before Run is reached.
Command DurationCommand() {
  return {
      .Name = "duration",
      .Summary = "duration of TEXT (default: the selected text) in the current mode and dot length,\n"
                 "      and the cycle of the selected text with its identifications; with a timetable\n"
                 "      (--timetable, or [timetable] enabled=1) each slot's start, end and idle time",
      .Options = {TimetableOption()},
      .ArgumentsUsage = "[TEXT]",
      .MaxArguments = 1,
      .Run = RunDuration,
  };
}

}  // namespace vorel::cli
