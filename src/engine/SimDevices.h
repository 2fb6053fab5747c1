#pragma once

#include <cstdint>

#include "engine/SimClock.h"
#include "engine/SimEventLog.h"
#include "hw/IOutput.h"
#include "hw/ISpeaker.h"

namespace vorel::engine {

// A port that is open and logs each change of its lines; switching a line to
// the state it has is no event.
class SimLines final : public hw::IOutput {
 public:
  explicit SimLines(SimEventLog& log) : FLog(log) {}
  std::string Name() const override { return "simulated port"; }
  bool Open() override { return true; }
  std::string FailureReason() const override { return {}; }
  void TakeRunSettings(const settings::KeyerSettings&) noexcept override {}
  hw::LineResult SetKeyLine(bool on) noexcept override;
  hw::LineResult SetPttLine(bool on) noexcept override;
  hw::LineResult Close() noexcept override { return hw::LineOk(); }
  bool KeyOn() const { return FKey; }
  bool PttOn() const { return FPtt; }

 private:
  SimEventLog& FLog;
  bool FKey = false;
  bool FPtt = false;
};

// A speaker that logs "tone HZ" when it starts or changes pitch and "tone off"
// when it falls silent. A timed tone takes its time on the clock; the chime
// sounds beside the keying and takes none of it.
class SimSpeaker final : public hw::ISpeaker {
 public:
  SimSpeaker(SimEventLog& log, SimClock& clock) : FLog(log), FClock(clock) {}
  hw::LineResult SpeakerTone(std::uint16_t frequencyHz, std::int16_t durationMs) override;
  hw::LineResult SpeakerOff() noexcept override;
  hw::LineResult SpeakerChime() override;  // one "chime" event, silent afterwards
  std::uint16_t ToneHz() const { return FToneHz; }  // 0 silent

 private:
  SimEventLog& FLog;
  SimClock& FClock;
  std::uint16_t FToneHz = 0;
};

}  // namespace vorel::engine
