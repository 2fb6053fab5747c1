#pragma once

#include <cstdint>
#include <string>

#include "hw/IOutput.h"
#include "hw/audio/AudioStream.h"
#include "settings/AudioConfig.h"

namespace vorel::hw::audio {

// The tone in SignalMode's terms from [audio] and the mode of the text.
SignalSettings SignalFor(const settings::AudioConfig& audio, SignalMode mode);
// The mode a transmission's settings key: DFCW, FSKCW, else QRSS.
SignalMode SignalModeOf(const settings::KeyerSettings& settings);

// The sound card as one way to the transmitter. The line calls mean "now" and
// ramp in at once (they reach the air a device latency later); a runtime that
// knows its switchings ahead calls ScheduleKeyLine/SchedulePttLine at least
// AudioStream::LeadTimeNs before each instant, and the edge leaves the card on
// the sample of that instant. The mode is the transmission's (TakeRunSettings);
// QRSS until one begins.
class AudioOutput final : public IOutput {
 public:
  static constexpr std::int64_t LeadTimeNs = AudioStream::LeadTimeNs;

  explicit AudioOutput(const settings::AudioConfig& audio);

  std::string Name() const override { return "audio"; }
  bool Open() override;
  std::string FailureReason() const override { return FFailure; }
  void TakeRunSettings(const settings::KeyerSettings& settings) noexcept override;
  LineResult SetKeyLine(bool on) noexcept override;
  LineResult SetPttLine(bool on) noexcept override;
  LineResult Close() noexcept override;

  // The line from instantNs (CLOCK_MONOTONIC, MonotonicNowNs()) on.
  LineResult ScheduleKeyLine(std::int64_t instantNs, bool on) noexcept;
  LineResult SchedulePttLine(std::int64_t instantNs, bool on) noexcept;
  LineResult ScheduleLines(std::int64_t instantNs, bool key, bool ptt) noexcept;

  AudioStream::Counters Stats() const noexcept { return FStream.Stats(); }
  AudioStream& Stream() { return FStream; }

 private:
  LineResult Result(bool queued) const;
  std::string DeviceLabel() const;

  std::string FDevice;
  AudioStream FStream;
  std::string FFailure;
};

}  // namespace vorel::hw::audio
