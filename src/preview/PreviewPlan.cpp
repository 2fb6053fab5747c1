/*
 * Decides which preview mode applies, then builds the drawing options, the title and the traces
 * for it. OptionsFor takes its mode from ModeFor and hands it to TitleFor, while SimulateTraces
 * runs a simulator and passes its event log to TracesFor, with the mode its caller gives. The
 * digital beacon takes its own path through the options, the title and the traces. If its message
 * cannot be had, each of these returns a reduced result instead of an error. No state is kept
 * between calls.
 */
#include "preview/PreviewPlan.h"

#include <charconv>
#include <cmath>

#include "digital/ChannelSymbols.h"
#include "digital/DigitalSignal.h"
#include "engine/Simulator.h"
#include "settings/AudioConfig.h"
#include "settings/AudioShaping.h"
#include "settings/ModeConfig.h"
#include "settings/PlannerWarnings.h"

namespace vorel::preview {

namespace {

// std::to_chars gives the shortest form and ignores the locale: 3000 becomes "3" and 1500 becomes
// "1.5". Should it fail, whole seconds are shown.
std::string Seconds(std::int32_t ms) {
  char buffer[32];
  const double s = ms / 1000.0;
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, s);
  return error == std::errc{} ? std::string(buffer, end) : std::to_string(ms / 1000);
}

}  // namespace

PreviewMode ModeFor(const settings::KeyerSettings& s, const settings::SideConfig& side) {
  const PreviewMode own = ModeOf(s);
  // The side's choice of FSKCW replaces plain QRSS alone; a digital or DFCW choice in the settings
  // stands.
  return own == PreviewMode::Qrss && settings::FskcwChosen(side) ? PreviewMode::Fskcw : own;
}

PreviewMode ModeOf(const settings::KeyerSettings& s) {
  // The order settles settings with several flags set: digital comes before DFCW, and DFCW before
  // FSKCW.
  if (s.DigitalChosen()) return PreviewMode::Digital;
  if (s.DfcwMode) return PreviewMode::Dfcw;
  return s.FskcwMode ? PreviewMode::Fskcw : PreviewMode::Qrss;
}

PreviewOptions OptionsFor(const settings::KeyerSettings& s, const settings::SideConfig& side,
                          std::int32_t frameMinutes, std::optional<std::int32_t> startSeconds) {
  PreviewOptions options;
  options.FrameMinutes = frameMinutes;
  options.Title = TitleFor(s, ModeFor(s, side), frameMinutes);
  if (s.DigitalChosen()) {
    const auto message = s.Digital->Message();
    if (!message) return options;  // the caller refuses it first
    const digital::DigitalSignal signal(s.Digital->Mode, digital::ChannelSymbols(s.Digital->Mode, *message),
                                        {.AudioHz = s.Digital->AudioHz()});
    // The signal is built just to learn the frequencies of its four tones. The early return leaves
    // the ramp, the shift and the warnings at their defaults.
    options.DigitalToneHz = {signal.ToneHz(0), signal.ToneHz(1), signal.ToneHz(2), signal.ToneHz(3)};
    options.ToneHz = s.Digital->AudioHz();
    return options;
  }
  const settings::AudioConfig audio = settings::ReadAudioConfig(side);
  const settings::AudioShaping shaping = settings::ShapingFor(audio, s);
  options.RampMs = shaping.RampMs;
  options.ToneHz = audio.ToneHz();
  options.ShiftHz = audio.ShiftHz();
  options.Warnings = settings::PlannerWarnings(s, frameMinutes, startSeconds);
  // Appended after the planner's warnings; the assignment above would wipe out notices added
  // before it.
  for (const std::string& notice : settings::ShapingNotices(audio, shaping)) options.Warnings.push_back(notice);
  return options;
}

std::string TitleFor(const settings::KeyerSettings& s, PreviewMode mode, std::int32_t frameMinutes) {
  const char* name = "QRSS";
  switch (mode) {
    case PreviewMode::Qrss: name = "QRSS"; break;
    case PreviewMode::Dfcw: name = "DFCW"; break;
    case PreviewMode::Fskcw: name = "FSKCW"; break;
    case PreviewMode::Digital: {
      // The mode comes from the caller, so it can be Digital while the settings hold no digital
      // part.
      const std::optional<digital::BeaconMessage> message = s.Digital ? s.Digital->Message() : std::nullopt;
      const std::string frames = std::to_string(frameMinutes) + "-minute frames";
      if (!message) return frames;
      return std::string(digital::ModeName(s.Digital->Mode)) + " \"" + digital::MessageText(*message) + "\" at " +
             settings::FormatCentiHz(s.Digital->AudioCentiHz) + " Hz, " + frames;
    }
  }
  return std::string(name) + ", " + Seconds(s.DotLengthMs) + " s dots, text " + std::to_string(s.SelectedText) +
         " \"" + std::string(s.SelectedTextRef().View()) + "\", " + std::to_string(frameMinutes) + "-minute frames";
}

Traces TracesFor(const settings::KeyerSettings& s, std::span<const engine::SimEvent> events, std::int32_t startMs,
                 std::int64_t endElapsedMs, PreviewMode mode) {
  Traces traces = TracesFromLog(events, startMs, endElapsedMs, mode);
  if (mode != PreviewMode::Digital) return traces;
  const std::optional<digital::BeaconMessage> message = s.Digital ? s.Digital->Message() : std::nullopt;
  if (!message) {
    traces.Tone.clear();  // nothing can sound
    return traces;
  }
  // Moves the spans from Tone into Symbols, so a digital run ends with Tone empty.
  SplitIntoSymbols(traces, digital::ChannelSymbols(s.Digital->Mode, *message),
                   digital::SamplesPerSymbol(s.Digital->Mode));
  return traces;
}

Traces SimulateTraces(settings::KeyerSettings s, std::int32_t startMs, bool startNow, std::int64_t forMs,
                      PreviewMode mode) {
  engine::Simulator sim(s, startMs);
  sim.OpenTransmit(startNow);
  sim.RunFor(forMs);
  // The end is read from the simulated clock, not taken from forMs, because the run may stop
  // sooner. startMs must be the value the simulator started with, as elapsed times are added to
  // it.
  return TracesFor(s, sim.Log().Events(), startMs, sim.Clock().ElapsedMs(), mode);
}

}  // namespace vorel::preview
