/*
 * Turns the engine's key and PTT calls into switchings of the sound card's tone. Two routes lead
 * to the one stream: Plan, the live line calls and Close go through FPlan under FPlanMutex, while
 * the Schedule calls queue on the stream directly. TakeRunSettings has to come before a
 * transmission's switchings are planned, because the stream attaches the shape in force to each
 * one as it is queued. A beacon that cannot be built is only noted there and reported when
 * CheckHeld asks.
 */
#include "hw/audio/AudioOutput.h"

#include "hw/audio/BeaconSignal.h"
#include "settings/AudioShaping.h"

namespace vorel::hw::audio {

SignalSettings SignalFor(const settings::AudioConfig& audio, SignalMode mode) {
  return {.SampleRate = 48'000,
          .ToneHz = audio.ToneHz(),
          .ShiftHz = audio.ShiftHz(),
          .RampMs = static_cast<double>(audio.RampMs),
          .Level = audio.Level,
          .Mode = mode,
          .GlideMs = static_cast<double>(audio.GlideMs)};
}

SignalMode SignalModeOf(const settings::KeyerSettings& settings) {
  if (settings.DigitalChosen()) return SignalMode::Digital;
  if (settings.DfcwMode) return SignalMode::Dfcw;
  return settings.Fskcw() ? SignalMode::Fskcw : SignalMode::Qrss;
}

SignalShape ShapeFor(const settings::AudioConfig& audio, const settings::KeyerSettings& settings) {
  const settings::AudioShaping shaping = settings::ShapingFor(audio, settings);
  return {SignalModeOf(settings), static_cast<double>(shaping.RampMs), static_cast<double>(shaping.GlideMs)};
}

AudioOutput::AudioOutput(const settings::AudioConfig& audio)
    : FDevice(audio.Output),
      FAudio(audio),
      FStream(SignalFor(audio, SignalMode::Qrss)),
      FPlan([this](std::int64_t instantNs, bool key, bool ptt) { return FStream.Running() && FStream.Schedule(instantNs, key, ptt); },
            [this] { FStream.DropPending(); }) {}

void AudioOutput::TakeRunSettings(const settings::KeyerSettings& settings) noexcept {
  // The lines stay logical here: which wire is the key line is the port's
  // business (SwapLines), the tone follows the key and PTT/DFCW as the engine means them.
  SignalShape shape = ShapeFor(FAudio, settings);
  // Cleared for every transmission, so a beacon that failed before does not fail a later one that
  // can sound; a build that fails again sets it anew.
  FDigitalProblem.clear();
  if (settings.Digital) shape.Digital = DigitalSignalFor(*settings.Digital);
  FStream.SetShape(shape);
}

SharedDigitalSignal AudioOutput::DigitalSignalFor(const settings::DigitalConfig& digital) {
  const std::optional<digital::BeaconMessage> message = digital.Message();
  const std::optional<DigitalBuilt> wanted =
      message ? std::optional<DigitalBuilt>({digital.Mode, *message, digital.AudioCentiHz}) : std::nullopt;
  if (!wanted || wanted != FDigitalBuilt) {
    // Built here, before the key rises: the callback only reads it.
    BeaconSignal built = BuildBeaconSignal(digital, FAudio, FStream.SampleRate());
    FDigitalSignal = std::move(built.Signal);
    FDigitalProblem = std::move(built.Problem);
    // Only a signal that was built is remembered, so a failed build is tried again at the next
    // transmission and reports its problem again.
    FDigitalBuilt = FDigitalSignal ? wanted : std::nullopt;
  }
  return FDigitalSignal;
}

bool AudioOutput::Open() {
  FFailure = FDevice == "none" ? "audio: [audio] output=none in vorel.ini" : FStream.Start(FDevice);
  FOpen = FFailure.empty();
  return FOpen;
}

std::string AudioOutput::DeviceLabel() const {
  return "audio " + (FStream.DeviceName().empty() ? FDevice : FStream.DeviceName());
}

LineResult AudioOutput::Result(bool queued) const {
  if (queued) return LineOk();
  const std::string device = DeviceLabel();
  if (!FStream.Running()) return {device, "the sound card's stream is not running"};
  return {device, "more than " + std::to_string(AudioStream::QueueSize) + " switchings waiting"};
}

// The stream takes both lines together, so the key goes out with the PTT last called. While the
// stream is not running, FKey keeps its old value.
LineResult AudioOutput::SetKeyLine(bool on) noexcept {
  const std::scoped_lock lock(FPlanMutex);
  if (!FStream.Running()) return Result(false);
  FKey = on;
  return Result(FPlan.Live(MonotonicNowNs(), FKey, FPtt));
}

LineResult AudioOutput::SetPttLine(bool on) noexcept {
  const std::scoped_lock lock(FPlanMutex);
  if (!FStream.Running()) return Result(false);
  FPtt = on;
  return Result(FPlan.Live(MonotonicNowNs(), FKey, FPtt));
}

LineResult AudioOutput::SetTransmitLine(bool on) noexcept {
  if (on) return LineOk();
  const std::scoped_lock lock(FPlanMutex);
  // Both lines are cleared, so the next key call does not bring an old PTT back with it.
  FKey = FPtt = false;
  return Result(FPlan.SwitchOff(MonotonicNowNs()));
}

PlannedLines AudioOutput::LinesNow() const noexcept {
  const std::scoped_lock lock(FPlanMutex);
  const std::int64_t now = MonotonicNowNs();
  // After a departure PlannedUntil() is 0, so the lines last called answer until a new plan
  // reaches now.
  if (FPlan.PlannedUntil() >= now) return FPlan.LinesAt(now);
  return {now, FKey, FPtt};
}

void AudioOutput::Plan(std::int64_t fromNs, std::int64_t untilNs, std::span<const PlannedLines> changes) noexcept {
  const std::scoped_lock lock(FPlanMutex);
  // Look-aheads may overlap: after a plan up to 5 s, one up to 6 s sends only the changes after 5
  // s and up to 6 s.
  FPlan.Plan(fromNs, untilNs, changes);
}

// FPlan, FKey and FPtt learn nothing of a switching queued this way, so LinesNow does not show it;
// a departure from the plan drops it if it still waits.
LineResult AudioOutput::ScheduleKeyLine(std::int64_t instantNs, bool on) noexcept {
  return Result(FStream.Running() && FStream.ScheduleKey(instantNs, on));
}
LineResult AudioOutput::SchedulePttLine(std::int64_t instantNs, bool on) noexcept {
  return Result(FStream.Running() && FStream.SchedulePtt(instantNs, on));
}
LineResult AudioOutput::ScheduleLines(std::int64_t instantNs, bool key, bool ptt) noexcept {
  return Result(FStream.Running() && FStream.Schedule(instantNs, key, ptt));
}

LineResult AudioOutput::CheckHeld() noexcept {
  if (!FOpen) return LineOk();
  if (!FDigitalProblem.empty()) return {DeviceLabel(), "the digital beacon cannot sound: " + FDigitalProblem};
  std::string problem = FStream.Problem();
  if (problem.empty()) return LineOk();
  return {DeviceLabel(), std::move(problem)};
}

LineResult AudioOutput::Close() noexcept {
  FOpen = false;
  {
    // The lock ends before Stop, which may wait for the fall to play out, so line calls from other
    // threads do not wait with it.
    const std::scoped_lock lock(FPlanMutex);
    FKey = FPtt = false;
    static_cast<void>(FPlan.SwitchOff(MonotonicNowNs()));
  }
  if (FStream.Stop()) return LineOk();
  return {DeviceLabel(), "the sound card did not play out the fall of the tone or did not close cleanly"};
}

}  // namespace vorel::hw::audio
