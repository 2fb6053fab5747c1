#pragma once

#include <cstdint>
#include <string>

#include "hw/IOutput.h"
#include "hw/audio/AudioStream.h"
#include "settings/AudioConfig.h"

namespace vorel::hw::audio {

// The tone in SignalMode's terms from [audio] and the mode of the text.
SignalSettings SignalFor(const settings::AudioConfig& audio, SignalMode mode);

// The sound card as one way to the transmitter. The line calls mean "now" and
// ramp in at once (they reach the air a device latency later); a runtime that
// knows its switchings ahead calls ScheduleKeyLine/SchedulePttLine at least
// AudioStream::LeadTimeNs before each instant, and the edge leaves the card on
// the sample of that instant.
class AudioOutput : public IOutput {
 public:
  static constexpr std::int64_t LeadTimeNs = AudioStream::LeadTimeNs;

  AudioOutput(const settings::AudioConfig& audio, SignalMode mode);

  std::string Name() const override { return "audio"; }
  bool Open() override;
  std::string FailureReason() const override { return FFailure; }
  LineResult SetKeyLine(bool on) noexcept override;
  LineResult SetPttLine(bool on) noexcept override;
  void Close() noexcept override;

  // The line from instantNs (CLOCK_MONOTONIC, MonotonicNowNs()) on.
  LineResult ScheduleKeyLine(std::int64_t instantNs, bool on) noexcept;
  LineResult SchedulePttLine(std::int64_t instantNs, bool on) noexcept;
  LineResult ScheduleLines(std::int64_t instantNs, bool key, bool ptt) noexcept;

  AudioStream::Counters Stats() const noexcept { return FStream.Stats(); }
  AudioStream& Stream() { return FStream; }

 private:
  LineResult Result(bool queued) const;

  std::string FDevice;
  AudioStream FStream;
  std::string FFailure;
};

}  // namespace vorel::hw::audio
