// vorel-cli preview: the simulated transmission drawn as a grabber shows it, into a PNG.

#include <algorithm>
#include <charconv>
#include <string>

#include "cli/Command.h"
#include "cli/CyclePart.h"
#include "cli/DigitalBeacon.h"
#include "cli/SimulationRun.h"
#include "cli/TimetableChoice.h"
#include "cli/TimetablePreview.h"
#include "cli/TransmitStart.h"
#include "core/TextConv.h"
#include "preview/PreviewPicture.h"
#include "preview/PreviewPlan.h"
#include "settings/PlannerWarnings.h"

namespace vorel::cli {

namespace {

// Turns the command line into a picture in two ways. RunPreview checks the file name, frame length
// and width first, so a mistyped option costs no simulation. A chosen timetable then goes whole to
// PreviewTimetable, whose result ends the command. Without one, the settings' single text is
// simulated, its events become traces, and these are drawn and written as one PNG. Refused
// settings end with ExitUsage, a picture that could not be written with ExitFailure.
constexpr int DefaultWidthPx = 1000;
constexpr int MinWidthPx = 200;
constexpr int MaxWidthPx = 20'000;
constexpr int MaxFrameMinutes = 1440;
// Frames are stacked down the picture: a year of 10-minute frames would be a
// picture of gigabytes, and a year of events gigabytes more.
constexpr std::int64_t MaxFrames = 1000;
constexpr std::int64_t MaxPreviewSeconds = 7 * 86'400;

// An absent option gives the fallback without a range check. Otherwise from_chars must consume the
// whole text: "12x", " 12", "+12" and an empty value are refused, as is a number too large for
// int, so no partly read value gets through.
int WholeNumber(const std::optional<std::string>& value, std::string_view option, int fallback, int min, int max) {
  if (!value) return fallback;
  int n = 0;
  const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), n);
  if (value->empty() || error != std::errc{} || end != value->data() + value->size() || n < min || n > max) {
    throw UsageError(std::string(option) + " takes a whole number from " + std::to_string(min) + " to " +
                     std::to_string(max) + ", not '" + *value + "'");
  }
  return n;
}

std::vector<CommandOption> PreviewCommandOptions() {
  std::vector<CommandOption> options{{"--png", "FILE", "the picture to write (required)"},
                                  {"--frame", "MINUTES", "a frame's length, aligned to the clock (default 10)"},
                                  {"--width", "PX", "the picture's width (default 1000)"}};
  for (CommandOption& o : SimulationOptions()) options.push_back(o);
  options.push_back(TimetableOption());
  for (const CommandOption& o : CyclePartOptions()) options.push_back(o);
  return options;
}

int RunPreview(CommandContext& c) {
  const std::optional<std::string> png = c.Args.Value("--png");
  if (!png || png->empty()) throw UsageError("preview needs --png FILE");
  const int frameMinutes =
      WholeNumber(c.Args.Value("--frame"), "--frame", settings::DefaultFrameMinutes, 1, MaxFrameMinutes);
  const int width = WholeNumber(c.Args.Value("--width"), "--width", DefaultWidthPx, MinWidthPx, MaxWidthPx);
  std::optional<int> timetableRefused;
  if (const std::optional<ChosenTimetable> chosen = ChooseTimetable(c, timetableRefused))
    return PreviewTimetable(c, *chosen, *png, frameMinutes, width);
  // Looked at only when no timetable was chosen: an empty choice alone does not tell "none asked
  // for" from "refused", and a refused one must not fall through to the settings' text.
  if (timetableRefused) return *timetableRefused;
  RefuseCyclePartOptions(c, "preview");

  if (!AudioValuesAllowed(c)) return ExitUsage;  // the picture is of the sound card's frequencies
  bool refused = false;
  // Called for its refusal alone; the message it may return is not used here.
  if (ChosenDigital(c, refused); refused) return ExitUsage;  // and of the message's symbols
  // The smaller cap wins: 10-minute frames allow 1000 * 10 * 60 = 600,000 s, just under the week's
  // 604,800 s, while from 11 minutes on (660,000 s) the week decides.
  const std::optional<SimulationRun> run =
      RunSimulation(c, {.MaxForSeconds = std::min(MaxFrames * frameMinutes * 60, MaxPreviewSeconds),
                        .CapReason = "a picture holds at most 1000 frames and 7 days"});
  if (!run) return ExitUsage;
  const std::optional<std::string> later = c.Args.Value("--later");
  // Without --later the simulated start is cut to whole seconds: 1,999 ms gives 1.
  const std::int32_t startSeconds = later ? core::TimeTextToSeconds(*later) : run->StartMs / 1000;

  const preview::PreviewMode mode = preview::ModeFor(c.Settings, c.Side);
  preview::PreviewOptions options = preview::OptionsFor(c.Settings, c.Side, frameMinutes, startSeconds);
  options.WidthPx = width;
  const preview::Traces traces = preview::TracesFor(c.Settings, run->Events, run->StartMs, run->ElapsedMs, mode);

  // An empty string means the file was written; the warnings follow only then, so a failed run
  // prints none on stdout.
  if (const std::string error = preview::WritePng(preview::DrawPreview(traces, options), *png); !error.empty()) {
    c.Err << "vorel-cli: " << error << '\n';
    return ExitFailure;
  }
  for (const std::string& warning : options.Warnings) c.Out << "Warning=" << warning << '\n';
  return ExitOk;
}

}  // namespace

Command PreviewCommand() {
  return {
      .Name = "preview",
      .Summary = "the transmission as a grabber shows it: frames of --frame minutes aligned to the clock,\n"
                 "      stacked, written to --png FILE; the planner's warnings on stdout; with a timetable\n"
                 "      (--timetable, or [timetable] enabled=1) the cycle of --at in UTC, or its part --from .. --to,\n"
                 "      each slot labelled at its instant",
      .Options = PreviewCommandOptions(),
      .ArgumentsUsage = "",
      .MaxArguments = 0,
      .Run = RunPreview,
  };
}

}  // namespace vorel::cli
