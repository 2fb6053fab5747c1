// vorel-cli render: the transmission as the sound card would send it, into a
// WAV file, sample-exact on the simulated clock.

#include <string>
#include <vector>

#include "cli/Command.h"
#include "cli/DigitalBeacon.h"
#include "cli/SimulationRun.h"
#include "hw/audio/AudioOutput.h"
#include "hw/audio/WavRenderer.h"
#include "settings/AudioConfig.h"

namespace vorel::cli {

namespace {

constexpr std::int32_t RenderRate = 48'000;

// The line changes of the log, at the sample of their simulated instant.
std::vector<hw::audio::LineChange> LineChanges(const std::vector<engine::SimEvent>& events) {
  std::vector<hw::audio::LineChange> changes;
  bool key = false;
  bool ptt = false;
  for (const engine::SimEvent& e : events) {
    if (e.Text == "key on" || e.Text == "key off") key = e.Text == "key on";
    else if (e.Text == "ptt on" || e.Text == "ptt off") ptt = e.Text == "ptt on";
    else continue;
    changes.push_back({e.ElapsedMs * (RenderRate / 1000), key, ptt});
  }
  return changes;
}

int RunRender(CommandContext& c) {
  const std::optional<std::string> path = c.Args.Value("--wav");
  if (!path || path->empty()) throw UsageError("render needs --wav FILE");
  if (const std::optional<int> digital = RenderDigital(c, *path)) return *digital;
  const std::optional<SimulationRun> run = RunSimulation(c);
  if (!run) return ExitUsage;

  const settings::AudioConfig audio = settings::ReadAudioConfig(c.Side);
  const hw::audio::SignalSettings signal{
      .SampleRate = RenderRate,
      .ToneHz = audio.ToneHz(),
      .ShiftHz = audio.ShiftHz(),
      .RampMs = static_cast<double>(audio.RampMs),
      .Level = audio.Level,
      .Mode = hw::audio::SignalModeOf(c.Settings),
  };
  const std::vector<hw::audio::LineChange> changes = LineChanges(run->Events);
  const std::int64_t total = run->ElapsedMs * (RenderRate / 1000);
  if (const std::string error = hw::audio::RenderWav(*path, signal, changes, total); !error.empty()) {
    c.Err << error << '\n';
    return ExitFailure;
  }
  c.Out << *path << ": " << hw::audio::RenderedLength(signal, changes, total) << " samples at " << RenderRate
        << " Hz\n";
  return ExitOk;
}

std::vector<CommandOption> RenderOptions() {
  std::vector<CommandOption> options{{"--wav", "FILE", "the WAV file to write (mono, 16 bit, 48 kHz)"}};
  for (const CommandOption& o : SimulationOptions()) options.push_back(o);
  options.push_back(RateOption());
  return options;
}

}  // namespace

Command RenderCommand() {
  return {
      .Name = "render",
      .Summary = "the transmission as simulate runs it, as the sound-card signal of [audio] in vorel.ini,\n"
                 "      into a WAV file: every edge on its sample of the simulated clock",
      .Options = RenderOptions(),
      .ArgumentsUsage = "",
      .MaxArguments = 0,
      .Run = RunRender,
  };
}

}  // namespace vorel::cli
