// vorel-cli render: the transmission as the sound card would send it, into a
// WAV file, sample-exact on the simulated clock.

#include <charconv>
#include <string>
#include <vector>

#include "cli/Command.h"
#include "cli/CyclePart.h"
#include "cli/DigitalBeacon.h"
#include "cli/SimulationRun.h"
#include "cli/TimetableChoice.h"
#include "cli/TimetableRender.h"
#include "cli/TransmitStart.h"
#include "hw/audio/AudioOutput.h"
#include "hw/audio/WavRenderer.h"
#include "settings/AudioConfig.h"
#include "settings/AudioShaping.h"

namespace vorel::cli {

namespace {

constexpr std::int32_t RenderRate = 48'000;
// The sound card is told each switching ahead by a look-ahead made at every
// step, which reaches a second past the card's lead: ticks up to this late
// still leave a step that tells the card in time, and every edge sounds on
// its instant. Later ones would leave edges unplanned.
constexpr std::int64_t PlannedJitterMs = 900;

// A week at 48 kHz is 58 GB of samples; the events of a longer run would
// also fill the memory before a sample is written.
constexpr std::int64_t MaxRenderSeconds = 7 * 86'400;

// The line changes of the log as it is made, at the sample of their
// simulated instant: only they are kept, not the log.
class LineChanges {
 public:
  void Take(const engine::SimEvent& e) {
    if (e.Text == "key on" || e.Text == "key off") FKey = e.Text == "key on";
    else if (e.Text == "ptt on" || e.Text == "ptt off") FPtt = e.Text == "ptt on";
    else return;
    Changes.push_back({e.ElapsedMs * (RenderRate / 1000), FKey, FPtt});
  }
  std::vector<hw::audio::LineChange> Changes;

 private:
  bool FKey = false;
  bool FPtt = false;
};

// --jitter moves no edge of the card, but a value it could not keep up with is refused.
void CheckJitter(const CommandContext& c) {
  const std::optional<std::string> text = c.Args.Value("--jitter");
  if (!text) return;
  std::int64_t ms = -1;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), ms);
  if (text->empty() || error != std::errc{} || end != text->data() + text->size() || ms < 0 || ms > PlannedJitterMs) {
    throw UsageError("render --jitter takes 0 to " + std::to_string(PlannedJitterMs) +
                     " ms: ticks that late still leave the sound card's edges on their instants; not '" + *text + "'");
  }
}

int RunRender(CommandContext& c) {
  const std::optional<std::string> path = c.Args.Value("--wav");
  if (!path || path->empty()) throw UsageError("render needs --wav FILE");
  std::optional<int> refused;
  if (const std::optional<ChosenTimetable> chosen = ChooseTimetable(c, refused))
    return RenderTimetable(c, *chosen, *path);
  if (refused) return *refused;
  RefuseCyclePartOptions(c, "render");
  if (const std::optional<int> digital = RenderDigital(c, *path)) return *digital;
  if (!AudioValuesAllowed(c)) return ExitUsage;
  CheckJitter(c);
  // The card plays what was planned ahead, on its instants, however late the
  // ticks that confirm it: the timeline without the jitter (simulate --jitter
  // shows what the port's lines do).
  Invocation planned = c.Args;
  planned.Options.erase("--jitter");
  CommandContext onTime{planned, c.Settings, c.File, c.SettingsPath, c.Side, c.SideConfigPath, c.Out, c.Err, c.Location};
  LineChanges lines;
  const std::optional<SimulationRun> run =
      RunSimulation(onTime, {.Stream = [&lines](const engine::SimEvent& e) { lines.Take(e); },
                             .MaxForSeconds = MaxRenderSeconds,
                             .CapReason = "a WAV file holds at most 7 days (58 GB at 48 kHz)"});
  if (!run) return ExitUsage;

  const settings::AudioConfig audio = settings::ReadAudioConfig(c.Side);
  const settings::AudioShaping shaping = settings::ShapingFor(audio, c.Settings);
  hw::audio::SignalSettings signal = hw::audio::SignalFor(audio, hw::audio::SignalModeOf(c.Settings));
  signal.SampleRate = RenderRate;
  signal.RampMs = shaping.RampMs;
  signal.GlideMs = shaping.GlideMs;
  const std::vector<hw::audio::LineChange>& changes = lines.Changes;
  const std::int64_t total = run->ElapsedMs * (RenderRate / 1000);
  if (const std::string error = hw::audio::RenderWav(*path, signal, changes, total); !error.empty()) {
    c.Err << error << '\n';
    return ExitFailure;
  }
  c.Out << *path << ": " << hw::audio::RenderedLength(signal, changes, total) << " samples at " << RenderRate
        << " Hz\n";
  for (const std::string& notice : settings::ShapingNotices(audio, shaping)) c.Out << "Warning=" << notice << '\n';
  return ExitOk;
}

std::vector<CommandOption> RenderOptions() {
  std::vector<CommandOption> options{
      {"--wav", "FILE", "the WAV file to write (mono, 16 bit, 48 kHz; RF64 past 4 GiB, 12 h 25 min)"}};
  for (CommandOption o : SimulationOptions()) {
    if (o.Name == "--jitter")
      o.Help = "ticks late by a random 0 .. MS ms (at most 900): the card's edges stay on their instants,\n"
               "          as they were planned ahead; simulate --jitter shows the port's lines";
    options.push_back(o);
  }
  options.push_back(RateOption());
  options.push_back(TimetableOption());
  for (const CommandOption& o : CyclePartOptions()) options.push_back(o);
  return options;
}

}  // namespace

Command RenderCommand() {
  return {
      .Name = "render",
      .Summary = "the transmission as simulate runs it, as the sound-card signal of [audio] in vorel.ini,\n"
                 "      into a WAV file: every edge on its sample of the simulated clock; with a timetable\n"
                 "      (--timetable, or [timetable] enabled=1) the cycle of --at in UTC at --rate, each slot at\n"
                 "      its instant; a file holds at most 1 GiB, a longer cycle is rendered in parts (--from, --to)",
      .Options = RenderOptions(),
      .ArgumentsUsage = "",
      .MaxArguments = 0,
      .Run = RunRender,
  };
}

}  // namespace vorel::cli
