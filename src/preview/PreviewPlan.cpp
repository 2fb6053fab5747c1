/*
 * Turns keyer settings and side configuration into what a preview needs: its mode, its drawing
 * options and its traces. Configured numbers that are unset, malformed or out of range give way to
 * defaults. The traces come from running a simulator and converting its event log. That step takes
 * the mode from its caller, which must pass what ModeFor gives if title and traces are to agree.
 */
#include "preview/PreviewPlan.h"

#include <charconv>
#include <cmath>

#include "engine/Simulator.h"
#include "settings/ModeConfig.h"
#include "settings/PlannerWarnings.h"

namespace vorel::preview {

namespace {

// A number of vorel.ini, or nothing when it is unset or not a number.
std::optional<double> Number(const settings::SideConfig& side, const char* key) {
  const std::string text = side.Value("audio", key);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number, so "5 Hz" is refused. from_chars also accepts "inf" and
  // "nan", hence the finite check.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::string Seconds(std::int32_t ms) {
  char buffer[32];
  const double s = ms / 1000.0;
  // This form writes the shortest exact text, so 3000 gives "3" and 500 gives "0.5". It adds no
  // terminating zero, so the string is built from the range.
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, s);
  return error == std::errc{} ? std::string(buffer, end) : std::to_string(ms / 1000);
}

}  // namespace

PreviewMode ModeFor(const settings::KeyerSettings& s, const settings::SideConfig& side) {
  // DFCW wins when both modes are set.
  if (s.DfcwMode) return PreviewMode::Dfcw;
  return s.FskcwMode || settings::FskcwChosen(side) ? PreviewMode::Fskcw : PreviewMode::Qrss;
}

PreviewOptions OptionsFor(const settings::KeyerSettings& s, const settings::SideConfig& side,
                          std::int32_t frameMinutes, std::optional<std::int32_t> startSeconds) {
  PreviewOptions options;
  options.FrameMinutes = frameMinutes;
  const std::optional<double> ramp = Number(side, "ramp_ms");
  // The range is checked before narrowing to an integer. A value outside it is replaced by the
  // default, not clamped; 0 is accepted, and 20.4 becomes 20.
  options.RampMs = ramp && *ramp >= 0 && *ramp <= 10'000 ? static_cast<std::int32_t>(std::lround(*ramp)) : DefaultRampMs;
  const std::optional<double> shift = Number(side, "shift_hz");
  options.ShiftHz = shift && *shift > 0 ? *shift : NominalShiftHz;
  options.Title = TitleFor(s, ModeFor(s, side), frameMinutes);
  options.Warnings = settings::PlannerWarnings(s, frameMinutes, startSeconds);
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
  // The clock is read after the run, so the traces get the time the simulation really reached.
  return TracesFromLog(sim.Log().Events(), startMs, sim.Clock().ElapsedMs(), mode);
}

}  // namespace vorel::preview
