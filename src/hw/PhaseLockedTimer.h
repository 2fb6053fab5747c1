#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>

#include "core/TextConv.h"
#include "core/Ticks.h"
#include "hw/IClock.h"

namespace vorel::hw {

using core::DayMs;

// Delay from nowMs to the first later instant guardMs past a multiple of
// intervalMs on the time-of-day clock (midnight counts as a multiple): 1..intervalMs.
std::int32_t PhaseLockedDelayMs(std::int32_t nowMs, std::int32_t intervalMs,
                                std::int32_t guardMs = core::TickGuardMs);

// Milliseconds still to wait when a timer aimed at targetMs wakes at nowMs:
// 0 when the target is reached; a clock that jumped away (by more than
// intervalMs) also counts as reached.
std::int32_t MsStillToWait(std::int32_t nowMs, std::int32_t targetMs, std::int32_t intervalMs);

// A repeating timer locked to the time of day: it fires just after every
// multiple of its interval (mark + core::TickGuardMs), re-armed from the clock at
// every firing, so its ticks never drift and never come before mark + guard.
// A tick missed while the GUI was busy is skipped, not made up.
class PhaseLockedTimer : public QObject {
  Q_OBJECT

 public:
  explicit PhaseLockedTimer(IClock& clock, QObject* parent = nullptr);

  void start(int intervalMs);  // sets the interval, then starts
  void start();                // arms for the next mark + guard
  void stop();
  bool isActive() const { return FActive; }
  void setInterval(int intervalMs);  // ms > 0; an active timer re-arms at once
  int interval() const { return FIntervalMs; }

 signals:
  void timeout();

 private:
  void Arm();
  void Woke();

  IClock& FClock;
  QTimer FTimer;
  int FIntervalMs = 100;
  std::int32_t FTargetMs = 0;
  bool FActive = false;
};

}  // namespace vorel::hw
