#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/KeyingEngine.h"
#include "engine/TransmissionState.h"
#include "hw/OutputSet.h"
#include "hw/SafetyGuard.h"
#include "runtime/IRuntimeEvents.h"
#include "runtime/IRuntimeFactory.h"
#include "runtime/KeyWatchdog.h"
#include "settings/KeyerSettings.h"
#include "settings/PortRef.h"
#include "settings/SideConfig.h"

namespace vorel::runtime {

// The transmitter as the program runs it: the outputs and their one
// switch-off, the engine with its ticks and deadlines, and the guard that
// switches everything off on every way out. The transmission window,
// vorel-cli run and the benchmarks each hold one and talk to it only.
class TransmitterRuntime final : private engine::IEngineTimers, private engine::IEngineEvents {
 public:
  TransmitterRuntime(IRuntimeFactory& factory, settings::RunState& run, const settings::SideConfig& config);
  TransmitterRuntime(const TransmitterRuntime&) = delete;
  TransmitterRuntime& operator=(const TransmitterRuntime&) = delete;
  ~TransmitterRuntime() override;  // everything off, the port let go

  // Who shows the runtime; until one is set its events go nowhere.
  void SetEvents(IRuntimeEvents* events) { FView = events; }
  engine::TransmissionState& State() { return FState; }
  std::int32_t TimeOfDayMs();
  // Why the wanted tone output is not used; empty when it is.
  const std::string& ToneProblem() const { return FTone.Problem; }

  // The port, and with it every other output vorel.ini configures: opened
  // with both lines off (RunState::LptBase follows); false with the reason of
  // the first that failed. Opening again lets the held ones go first.
  bool OpenPort(settings::PortRef port);
  std::string PortFailureReason() const { return FPortReason; }
  // Lines off, then the port and the other outputs are let go; false when no
  // port was held or a close failed.
  bool ReleasePort();
  // The PTT/DFCW line by hand (the transmitter test).
  void SetPttLine(bool on);
  // The key and PTT/DFCW lines as last switched; safe from any thread.
  bool KeyLineOn() const { return FOutputs.KeyOn(); }
  bool PttLineOn() const { return FOutputs.PttOn(); }
  const settings::SideConfig& Config() const { return FConfig; }
  // The kernel's word on the clock, read afresh.
  hw::ClockHealthState ClockHealth() { return FFactory.ClockHealth().Read(); }

  // The engine's set-ups and commands, as the window's buttons give them.
  void Activate(const settings::KeyerSettings& settings);
  void SetupTransmit() { FEngine.SetupTransmit(); }
  void SetupQso() { FEngine.SetupQso(); }
  void StartQso(std::string_view startTime) { FEngine.StartQsoTransmission(startTime); }
  void StopQso() { FEngine.StopQsoTransmission(); }
  void SetupTest() { FEngine.SetupTest(); }
  void PushTestKey() { FEngine.PushTestKey(); }
  void ReleaseTestKey() { FEngine.ReleaseTestKey(); }
  // Cancel: key, tone, PTT/DFCW off; a fast identification keys nothing more.
  void Cancel();
  // The program ends: Cancel, and no timer runs any more.
  void Stop();
  // The window closes: no timer runs any more; the lines stay as they are.
  void StopTimers();

  void SetCaptionClock(bool on);
  bool TicksActive() const { return FKeyTicks->Active(); }
  bool CaptionClockActive() const { return FCaptionTicks->Active(); }
  // One engine step, as the tick timer gives it.
  void KeyTimerTimer();
  // A lost port is tried again this often while a beacon waits for it.
  static constexpr std::uint32_t ReopenIntervalMs = 10'000;

  // Catches SIGINT, SIGTERM and SIGHUP: everything off first, then onSignal.
  bool WatchSignals(std::function<void(int signal)> onSignal) { return FGuard.WatchSignals(std::move(onSignal)); }

 private:
  // engine::IEngineTimers
  void TicksWanted(bool on) override;
  void WakeAt(std::uint32_t tickMs) override;
  void CaptionClockWanted(bool on) override { SetCaptionClock(on); }
  // engine::IEngineEvents: handed on to the view.
  void CaptionChanged(std::string_view caption) override;
  void TextChanged(engine::EngineText text, std::string_view value) override;
  void TextShown(engine::EngineText text, bool shown) override;
  void EditAllowed(bool allowed) override;
  void TransmissionEnded() override;
  void QsoLineEnded() override;
  void StartTimeCleared() override;
  void OutputFailed(const hw::LineResult& failure) override;
  void LinesLost(const hw::LineResult& failure, std::string_view message, bool waitsForThem) override;
  void LinesBack() override;
  void ClockStepped(std::int64_t deltaMs) override {
    if (FView) FView->ClockStepped(deltaMs);
  }
  void Check(const hw::LineResult& result);
  void TryReopen();  // every ReopenIntervalMs while lost lines are awaited
  // Every step of the keying: the watchdog is fed, and a stall it switched
  // off counts as a lost line.
  void Stepped();
  // After each step: the next switchings, from a look-ahead of the engine,
  // told to the outputs that send better knowing them (the sound card).
  void PlanAhead();
  // The look-ahead reaches this far past an output's lead, so that every
  // switching is planned at least the lead before it at the tick before.
  static constexpr std::int64_t LookAheadMarginMs = 150;
  void CloseOthers();  // the outputs beside the port closed and out of the composite
  void DropOutputs();  // the same, and the port

  IRuntimeFactory& FFactory;
  settings::RunState& FRun;
  const settings::SideConfig& FConfig;
  hw::IClock& FClock;
  ToneSource FTone;
  hw::OutputSet FOutputs{*FTone.Speaker};
  std::unique_ptr<hw::IOutput> FPort;
  std::vector<std::unique_ptr<hw::IOutput>> FOthers;  // beside the port: CAT PTT, the sound card
  std::string FPortReason;
  engine::TransmissionState FState;
  engine::KeyingEngine FEngine;
  std::unique_ptr<IRuntimeTimer> FKeyTicks;
  std::unique_ptr<IRuntimeTimer> FCaptionTicks;
  std::unique_ptr<IRuntimeTimer> FWake;
  std::unique_ptr<IRuntimeTimer> FReopen;
  settings::PortRef FPortRef;
  settings::KeyerSettings FSettingsOfRun;  // what the outputs took at the last activation
  IRuntimeEvents* FView = nullptr;
  KeyWatchdog FWatchdog{[this] { return FOutputs.KeyOn(); }, [this] { return FOutputs.TrySwitchOffAll(); }};
  hw::SafetyGuard FGuard{FOutputs};  // last: it switches off before the rest goes
};

}  // namespace vorel::runtime
