#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/IEngineHost.h"
#include "engine/SimClock.h"
#include "engine/SimEventLog.h"
#include "settings/KeyerSettings.h"

namespace vorel::engine {

// The engine's timers and the transmission window as the simulator keeps
// them: timer switches, caption and texts as plain values.
class SimHost final : public IEngineTimers, public IEngineEvents {
 public:
  // settings: the user's, whose StartTime a QSO transmission empties; log:
  // where steps of the clock are noted, if anywhere.
  explicit SimHost(settings::KeyerSettings& settings, SimEventLog* log = nullptr) : FSettings(settings), FLog(log) {}

  // IEngineTimers
  void TicksWanted(bool on) override { FKeyTimer = on; }
  void WakeAt(std::uint32_t tickMs) override { FWake = tickMs; }
  void CaptionClockWanted(bool on) override { FShowTimer = on; }
  // IEngineEvents
  void CaptionChanged(std::string_view caption) override { FCaption = caption; }
  void TextChanged(EngineText text, std::string_view value) override;
  void TextShown(EngineText text, bool shown) override;
  void EditAllowed(bool) override {}  // the simulation has no buttons
  void TransmissionEnded() override;
  void QsoLineEnded() override { ++FQsoEndings; }
  void StartTimeCleared() override { FSettings.StartTime = ""; }
  void OutputFailed(const hw::LineResult& failure) override { Failures.push_back(failure); }
  void LinesLost(const hw::LineResult& failure, std::string_view message, bool waitsForThem) override {
    Failures.push_back(failure);
    LostMessages.emplace_back(message);
    LostWaits = waitsForThem;
  }
  void LinesBack() override { ++Backs; }
  // "clock stepped -3600.000 s"
  void ClockStepped(std::int64_t deltaMs) override;
  // "digital start FST4W-300 G4ABC IO91 37 at 1500.00 Hz", "digital end"
  void DigitalStarted(std::string_view what) override;
  void DigitalEnded() override;
  void StateWorked() override {
    if (AfterWork) AfterWork();
  }
  std::vector<std::string> LostMessages;
  bool LostWaits = false;
  int Backs = 0;

  // What a person did while a fast identification was keyed: runs at each
  // of its deadlines, before the engine goes on.
  std::function<void()> DuringWait;
  // Runs after the work of each state, also of the marks a late tick makes up.
  std::function<void()> AfterWork;
  std::vector<hw::LineResult> Failures;

  // The deadline asked for, once; empty when none is pending.
  std::optional<std::uint32_t> TakeWake();
  std::optional<std::uint32_t> PendingWake() const { return FWake; }

  bool KeyTimerEnabled() const { return FKeyTimer; }
  bool ShowTimerEnabled() const { return FShowTimer; }
  bool Closed() const { return FClosed; }
  int QsoEndings() const { return FQsoEndings; }
  const std::string& Caption() const { return FCaption; }
  const std::string& LabelText(EngineText text) const;
  bool LabelVisible(EngineText text) const;
  void Reopen() { FClosed = false; }  // the window is shown again
  void Close();                       // the window closes: both timers stop

 private:
  static constexpr std::size_t TextCount = 5;
  static std::size_t Slot(EngineText text) { return static_cast<std::size_t>(text); }

  settings::KeyerSettings& FSettings;
  SimEventLog* FLog;
  bool FKeyTimer = false;
  bool FShowTimer = true;  // enabled when the window is created
  bool FClosed = false;
  std::optional<std::uint32_t> FWake;
  int FQsoEndings = 0;
  std::string FCaption;
  std::array<std::string, TextCount> FTexts{};
  std::array<bool, TextCount> FShown{};
};

// How the runtime steps an engine, on a simulated clock: whichever comes
// first of a pending deadline (a fast identification's, which stops the
// ticks meanwhile, or the digital beacon's) and the next tick just after a
// 100 ms mark, when ticks are wanted; a deadline before a tick at the same instant.
struct SimStep {
  std::int64_t AtElapsedMs = 0;
  bool Deadline = false;
};
// Ms from now to the next 100 ms mark + guard strictly after now.
std::int64_t MsToNextTick(const SimClock& clock);
std::optional<SimStep> NextStep(SimClock& clock, const SimHost& host);
// The pending deadline's instant (elapsed ms), a passed one now; none without one.
std::optional<std::int64_t> DeadlineAt(SimClock& clock, const SimHost& host);

}  // namespace vorel::engine
