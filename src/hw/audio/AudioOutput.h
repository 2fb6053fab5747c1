#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "hw/IOutput.h"
#include "hw/IPlannedOutput.h"
#include "hw/audio/AudioPlan.h"
#include "hw/audio/AudioStream.h"
#include "settings/AudioConfig.h"

namespace vorel::hw::audio {

// The tone in SignalMode's terms from [audio] and the mode of the text.
SignalSettings SignalFor(const settings::AudioConfig& audio, SignalMode mode);
// The mode a transmission's settings key: the digital beacon, DFCW, FSKCW, else QRSS.
SignalMode SignalModeOf(const settings::KeyerSettings& settings);
// A transmission's mode, with the ramp and the glide of [audio] as its elements
// allow them; the digital beacon's signal is the caller's to add.
SignalShape ShapeFor(const settings::AudioConfig& audio, const settings::KeyerSettings& settings);

// The sound card as one way to the transmitter. The keying plans its
// switchings ahead (IPlannedOutput: a look-ahead of the engine after every
// step), each at least LeadTimeNs before its instant, and every edge leaves
// the card on the sample of its instant; the engine's line calls then only
// confirm the plan (AudioPlan). A line call off the plan, or with no plan,
// means "now" and ramps in at once (it reaches the air a device latency
// later); the transmit line off (the end of a transmission, Cancel, a lost
// line, the program's end) drops the plan and silences at once.
// ScheduleKeyLine/SchedulePttLine place a switching at an instant directly.
// The mode is the transmission's (TakeRunSettings); QRSS until one begins.
// For the digital beacon TakeRunSettings builds its signal (kept while the
// beacon stays the same): the key line's rise plays it from its first sample,
// its fall or the transmit line off silences it. A beacon whose signal cannot
// be built is silent and a failure of CheckHeld.
// Open returns once the stream runs; a card whose output times do not become
// steady is a failure of CheckHeld a few seconds later, as a lost line is.
class AudioOutput final : public IOutput, public IPlannedOutput {
 public:
  static constexpr std::int64_t LeadTimeNs = AudioStream::LeadTimeNs;

  explicit AudioOutput(const settings::AudioConfig& audio);

  std::string Name() const override { return "audio"; }
  bool Open() override;
  std::string FailureReason() const override { return FFailure; }
  void TakeRunSettings(const settings::KeyerSettings& settings) noexcept override;
  LineResult SetKeyLine(bool on) noexcept override;
  LineResult SetPttLine(bool on) noexcept override;
  LineResult SetTransmitLine(bool on) noexcept override;
  // The stream still runs, and its output times became steady in time.
  LineResult CheckHeld() noexcept override;
  LineResult Close() noexcept override;

  // IPlannedOutput
  std::int64_t LeadNs() const noexcept override { return LeadTimeNs; }
  PlannedLines LinesNow() const noexcept override;
  void Plan(std::int64_t fromNs, std::int64_t untilNs, std::span<const PlannedLines> changes) noexcept override;

  // The line from instantNs (CLOCK_MONOTONIC, MonotonicNowNs()) on.
  LineResult ScheduleKeyLine(std::int64_t instantNs, bool on) noexcept;
  LineResult SchedulePttLine(std::int64_t instantNs, bool on) noexcept;
  LineResult ScheduleLines(std::int64_t instantNs, bool key, bool ptt) noexcept;

  AudioStream::Counters Stats() const noexcept { return FStream.Stats(); }
  AudioStream& Stream() { return FStream; }

 private:
  LineResult Result(bool queued) const;
  std::string DeviceLabel() const;
  SharedDigitalSignal DigitalSignalFor(const settings::DigitalConfig& digital);

  std::string FDevice;
  settings::AudioConfig FAudio;
  AudioStream FStream;
  std::string FFailure;
  bool FOpen = false;  // between a successful Open and Close
  // The keying's thread plans and switches; a watchdog may switch off from its own.
  mutable std::mutex FPlanMutex;
  AudioPlan FPlan;
  bool FKey = false;  // the engine's lines as last called
  bool FPtt = false;
  // The digital beacon last built, for what it was built; on the keying's thread.
  struct DigitalBuilt {
    digital::DigitalMode Mode;
    digital::BeaconMessage Message;
    std::int64_t AudioCentiHz;
    friend bool operator==(const DigitalBuilt&, const DigitalBuilt&) = default;
  };
  std::optional<DigitalBuilt> FDigitalBuilt;
  SharedDigitalSignal FDigitalSignal;
  std::string FDigitalProblem;  // why the transmission's digital signal cannot be built, read by CheckHeld
};

}  // namespace vorel::hw::audio
