#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/IEngineHost.h"
#include "engine/KeyingEngine.h"
#include "hw/IClock.h"
#include "hw/ISleeper.h"
#include "hw/PhaseLockedTimer.h"

namespace vorel::cli {

// The engine's host in real time without a window (vorel-cli run and the
// real-time benchmark): KeyTimer is a phase-locked timer, a wait sleeps on
// the tick counter while Qt handles its events, and the end of the
// transmission quits the event loop. Needs a QCoreApplication.
class RealTimeHost final : public engine::IEngineHost {
 public:
  // onStatus gets every new text of the status line.
  RealTimeHost(hw::IClock& clock, hw::ISleeper& sleeper, std::function<void(std::string_view)> onStatus);

  void Drive(engine::KeyingEngine& engine);  // the timer's ticks go to engine.KeyTimerTimer()
  bool Ended() const { return FEnded; }

  void SetKeyTimerEnabled(bool enabled) override;
  void SetShowTimerEnabled(bool) override {}
  void SetCaption(std::string_view) override {}
  void SetLabelText(engine::HostLabel label, std::string_view text) override;
  void SetLabelVisible(engine::HostLabel, bool) override {}
  void SetEditButtonEnabled(bool) override {}
  void CloseWindow() override;
  void QsoTransmissionEnded() override;
  void WaitMs(std::uint16_t ms) override;

 private:
  hw::IClock& FClock;
  hw::ISleeper& FSleeper;
  std::function<void(std::string_view)> FOnStatus;
  hw::PhaseLockedTimer FKeyTimer;
  std::string FStatus;
  bool FEnded = false;
};

}  // namespace vorel::cli
