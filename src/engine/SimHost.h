#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/IEngineHost.h"
#include "engine/SimClock.h"

namespace vorel::engine {

// The transmission window as the simulator keeps it: timer switches, caption
// and labels as plain values; waits move the simulated clock.
class SimHost final : public IEngineHost {
 public:
  explicit SimHost(SimClock& clock) : FClock(clock) {}

  void SetKeyTimerEnabled(bool enabled) override { FKeyTimer = enabled; }
  void SetShowTimerEnabled(bool enabled) override { FShowTimer = enabled; }
  void SetCaption(std::string_view caption) override { FCaption = caption; }
  void SetLabelText(HostLabel label, std::string_view text) override;
  void SetLabelVisible(HostLabel label, bool visible) override;
  void SetEditButtonEnabled(bool) override {}  // the simulation has no buttons
  void CloseWindow() override;
  void QsoTransmissionEnded() override { ++FQsoEndings; }
  // Advances the clock, then runs DuringWait: what a person did meanwhile.
  void WaitMs(std::uint16_t ms) override;

  std::function<void()> DuringWait;

  bool KeyTimerEnabled() const { return FKeyTimer; }
  bool ShowTimerEnabled() const { return FShowTimer; }
  bool Closed() const { return FClosed; }
  int QsoEndings() const { return FQsoEndings; }
  const std::string& Caption() const { return FCaption; }
  const std::string& LabelText(HostLabel label) const;
  bool LabelVisible(HostLabel label) const;
  void Reopen() { FClosed = false; }  // the window is shown again

 private:
  static constexpr std::size_t LabelCount = 5;
  static std::size_t Slot(HostLabel label) { return static_cast<std::size_t>(label); }

  SimClock& FClock;
  bool FKeyTimer = false;
  bool FShowTimer = true;  // enabled when the window is created
  bool FClosed = false;
  int FQsoEndings = 0;
  std::string FCaption;
  std::array<std::string, LabelCount> FLabelTexts{};
  std::array<bool, LabelCount> FLabelVisible{};
};

}  // namespace vorel::engine
