#include "preview/PreviewPlan.h"

#include <charconv>
#include <cmath>

#include "engine/Simulator.h"
#include "settings/AudioConfig.h"
#include "settings/AudioShaping.h"
#include "settings/ModeConfig.h"
#include "settings/PlannerWarnings.h"

namespace vorel::preview {

namespace {

std::string Seconds(std::int32_t ms) {
  char buffer[32];
  const double s = ms / 1000.0;
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, s);
  return error == std::errc{} ? std::string(buffer, end) : std::to_string(ms / 1000);
}

}  // namespace

PreviewMode ModeFor(const settings::KeyerSettings& s, const settings::SideConfig& side) {
  if (s.DfcwMode) return PreviewMode::Dfcw;
  return s.FskcwMode || settings::FskcwChosen(side) ? PreviewMode::Fskcw : PreviewMode::Qrss;
}

PreviewOptions OptionsFor(const settings::KeyerSettings& s, const settings::SideConfig& side,
                          std::int32_t frameMinutes, std::optional<std::int32_t> startSeconds) {
  PreviewOptions options;
  options.FrameMinutes = frameMinutes;
  const settings::AudioConfig audio = settings::ReadAudioConfig(side);
  const settings::AudioShaping shaping = settings::ShapingFor(audio, s);
  options.RampMs = shaping.RampMs;
  options.ToneHz = audio.ToneHz();
  options.ShiftHz = audio.ShiftHz();
  options.Title = TitleFor(s, ModeFor(s, side), frameMinutes);
  options.Warnings = settings::PlannerWarnings(s, frameMinutes, startSeconds);
  for (const std::string& notice : settings::ShapingNotices(audio, shaping)) options.Warnings.push_back(notice);
  return options;
}

std::string TitleFor(const settings::KeyerSettings& s, PreviewMode mode, std::int32_t frameMinutes) {
  const char* name = "QRSS";
  switch (mode) {
    case PreviewMode::Qrss: name = "QRSS"; break;
    case PreviewMode::Dfcw: name = "DFCW"; break;
    case PreviewMode::Fskcw: name = "FSKCW"; break;
  }
  return std::string(name) + ", " + Seconds(s.DotLengthMs) + " s dots, text " + std::to_string(s.SelectedText) +
         " \"" + std::string(s.SelectedTextRef().View()) + "\", " + std::to_string(frameMinutes) + "-minute frames";
}

Traces SimulateTraces(settings::KeyerSettings s, std::int32_t startMs, bool startNow, std::int64_t forMs,
                      PreviewMode mode) {
  engine::Simulator sim(s, startMs);
  sim.OpenTransmit(startNow);
  sim.RunFor(forMs);
  return TracesFromLog(sim.Log().Events(), startMs, sim.Clock().ElapsedMs(), mode);
}

}  // namespace vorel::preview
