#pragma once

#include <cstdint>

#include "engine/SimClock.h"
#include "engine/SimEventLog.h"
#include "hw/IKeyLines.h"
#include "hw/ISpeaker.h"

namespace vorel::engine {

// Lines that log each change; switching a line to the state it has is no event.
class SimLines final : public hw::IKeyLines {
 public:
  explicit SimLines(SimEventLog& log) : FLog(log) {}
  void SetKeyLine(bool on) noexcept override;
  void SetPttLine(bool on) noexcept override;
  bool KeyOn() const { return FKey; }
  bool PttOn() const { return FPtt; }

 private:
  SimEventLog& FLog;
  bool FKey = false;
  bool FPtt = false;
};

// A speaker that logs "tone HZ" when it starts or changes pitch and "tone off"
// when it falls silent. A timed tone and the chime take their time on the clock.
class SimSpeaker final : public hw::ISpeaker {
 public:
  SimSpeaker(SimEventLog& log, SimClock& clock) : FLog(log), FClock(clock) {}
  void SpeakerTone(std::uint16_t frequencyHz, std::int16_t durationMs) override;
  void SpeakerOff() noexcept override;
  void SpeakerChime() override;  // one "chime" event, 300 ms, silent afterwards
  std::uint16_t ToneHz() const { return FToneHz; }  // 0 silent

 private:
  SimEventLog& FLog;
  SimClock& FClock;
  std::uint16_t FToneHz = 0;
};

}  // namespace vorel::engine
