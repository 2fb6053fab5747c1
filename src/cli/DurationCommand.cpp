#include "cli/Command.h"
#include "cli/DigitalBeacon.h"
#include "cli/SettingFields.h"
#include "core/TextConv.h"
#include "core/Timing.h"
#include "settings/AudioShaping.h"
#include "settings/Cycle.h"
#include "settings/PlannerWarnings.h"

namespace vorel::cli {

namespace {

int RunDuration(CommandContext& c) {
  if (const std::optional<int> digital = DigitalDuration(c)) return *digital;
  const settings::KeyerSettings& s = c.Settings;
  // TEXT is timed as the text dialog times what is typed: in capitals.
  const std::string text =
      c.Args.Arguments.empty() ? s.SelectedTextRef().Str() : TypedText("TEXT", c.Args.Arguments.front());
  const std::int32_t seconds = core::TextDuration(text, s.DotLengthMs, s.KeyGapMs, 0, s.Timing());
  c.Out << "TextDuration=" << seconds << '\n'
        << "FormatDuration=" << core::FormatDuration(seconds) << '\n'
        << "CycleSeconds=" << settings::CycleSeconds(s) << '\n';
  // For TEXT as the selected text, in frames of the usual 10 minutes; where
  // the text starts is known only with a synchronisation.
  settings::KeyerSettings planned = s;
  if (!c.Args.Arguments.empty()) {
    if (planned.SelectedText < 1 || planned.SelectedText > 10) planned.SelectedText = 1;
    planned.SetText(planned.SelectedText, text);
  }
  for (const std::string& warning : settings::PlannerWarnings(planned, settings::DefaultFrameMinutes)) {
    c.Out << "Warning=" << warning << '\n';
  }
  // The sound card's ramp and glide as these elements allow them.
  const settings::AudioConfig audio = settings::ReadAudioConfig(c.Side);
  for (const std::string& notice : settings::ShapingNotices(audio, settings::ShapingFor(audio, planned))) {
    c.Out << "Warning=" << notice << '\n';
  }
  return ExitOk;
}

}  // namespace

Command DurationCommand() {
  return {
      .Name = "duration",
      .Summary = "duration of TEXT (default: the selected text) in the current mode and dot length,\n"
                 "      and the cycle of the selected text with its identifications",
      .Options = {},
      .ArgumentsUsage = "[TEXT]",
      .MaxArguments = 1,
      .Run = RunDuration,
  };
}

}  // namespace vorel::cli
