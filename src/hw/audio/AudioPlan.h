#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <span>

#include "hw/IPlannedOutput.h"

namespace vorel::hw::audio {

// What the sound card was told ahead, against what the keying then does.
//
// Plan hands each switching on to the stream once, at the first plan that
// reaches it. A live line call (the engine's switch, which comes when its
// tick does, a little after its planned instant) that agrees with the plan at
// that moment sends nothing, and so does one that comes late, after the
// instant of the switching behind it, with the next switching planned (a
// loaded machine's late tick: the card plays it on its instant); one that departs from it (a button, a lost line,
// a clock that jumped) drops everything planned and switches at once. A
// transmit-line off is the end of a transmission or the one switch-off of
// the program: it always drops the plan and silences at once.
class AudioPlan {
 public:
  // How late a live switch may come after its planned instant and still be the planned one.
  static constexpr std::int64_t ToleranceNs = 30'000'000;

  using Send = std::function<bool(std::int64_t instantNs, bool key, bool ptt)>;
  using Drop = std::function<void()>;
  AudioPlan(Send send, Drop drop) : FSend(std::move(send)), FDrop(std::move(drop)) {}

  void Plan(std::int64_t fromNs, std::int64_t untilNs, std::span<const PlannedLines> changes);
  // The live lines at nowNs; false when the stream refused.
  bool Live(std::int64_t nowNs, bool key, bool ptt);
  bool SwitchOff(std::int64_t nowNs);
  PlannedLines LinesAt(std::int64_t instantNs) const;
  void Forget(std::int64_t beforeNs);  // keeps what may still be asked about
  std::int64_t PlannedUntil() const { return FUntilNs; }
  std::int64_t Departures() const { return FDepartures; }

 private:
  bool DepartNow(std::int64_t nowNs);

  Send FSend;
  Drop FDrop;
  std::deque<PlannedLines> FPlanned;  // in order of instants, each the lines from then on
  PlannedLines FBase;                 // the lines before the first planned
  std::int64_t FUntilNs = 0;          // planned up to here; 0 none
  std::int64_t FConfirmedNs = 0;      // the instant of the last planned switching a live call confirmed
  bool FLiveKey = false;
  bool FLivePtt = false;
  std::int64_t FDepartures = 0;
};

}  // namespace vorel::hw::audio
