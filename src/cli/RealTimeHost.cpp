/*
 * Lets the engine run on Qt's event loop: Drive routes the timer's ticks into it, the engine
 * switches that timer through SetKeyTimerEnabled, and CloseWindow stops it and ends the loop.
 * WaitMs handles events while it waits, so other handlers can run before it returns.
 */
#include "cli/RealTimeHost.h"

#include <QCoreApplication>

#include "hw/TickWait.h"

namespace vorel::cli {

namespace {
constexpr int KeyTimerMs = 100;
}  // namespace

RealTimeHost::RealTimeHost(hw::IClock& clock, hw::ISleeper& sleeper, std::function<void(std::string_view)> onStatus)
    : FClock(clock), FSleeper(sleeper), FOnStatus(std::move(onStatus)), FKeyTimer(clock) {}

void RealTimeHost::Drive(engine::KeyingEngine& engine) {
  // The lambda keeps a reference, so the engine must outlive the last tick.
  QObject::connect(&FKeyTimer, &hw::PhaseLockedTimer::timeout, [&engine] { engine.KeyTimerTimer(); });
}

void RealTimeHost::SetKeyTimerEnabled(bool enabled) {
  if (!enabled) FKeyTimer.stop();
  else if (!FKeyTimer.isActive()) FKeyTimer.start(KeyTimerMs);
}

void RealTimeHost::SetLabelText(engine::HostLabel label, std::string_view text) {
  // FStatus starts empty, so an empty first text is not passed on either.
  if (label != engine::HostLabel::Time || text == FStatus) return;
  FStatus = text;
  if (FOnStatus) FOnStatus(FStatus);
}

void RealTimeHost::CloseWindow() {
  FKeyTimer.stop();
  FEnded = true;
  QCoreApplication::exit(0);
}

void RealTimeHost::QsoTransmissionEnded() { CloseWindow(); }

void RealTimeHost::WaitMs(std::uint16_t ms) {
  // Signals (Ctrl-C) are handled meanwhile: the engine then keys nothing more.
  hw::WaitTicks(FClock, FSleeper, ms, [] { QCoreApplication::processEvents(); });
}

}  // namespace vorel::cli
