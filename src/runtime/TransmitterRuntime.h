#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/KeyingEngine.h"
#include "engine/LookAhead.h"
#include "engine/TransmissionState.h"
#include "hw/OutputSet.h"
#include "hw/SafetyGuard.h"
#include "runtime/EventRelay.h"
#include "runtime/IRuntimeEvents.h"
#include "runtime/IRuntimeFactory.h"
#include "runtime/IKeyingExecutor.h"
#include "runtime/KeyWatchdog.h"
#include "runtime/KeyingCopy.h"
#include "runtime/LookAheadPlanner.h"
#include "runtime/OutputHolder.h"
#include "runtime/RuntimeTimers.h"
#include "runtime/StateMirror.h"
#include "settings/KeyerSettings.h"
#include "settings/PortRef.h"
#include "settings/SideConfig.h"

namespace vorel::runtime {

// The transmitter as the program runs it: the outputs and their one
// switch-off, the engine with its ticks and deadlines, and the guard that
// switches everything off on every way out. The transmission window,
// vorel-cli run and the benchmarks each hold one and talk to it only.
//
// The engine and the outputs run on the executor's keying thread; the
// public calls come from the showing thread (the one that made the runtime),
// run there as commands and return once done. What the engine tells reaches
// the view on the showing thread, in order, each event with the state as it
// was when told: a command's events before the command returns, a tick's
// soon after it, through the showing thread's event loop.
class TransmitterRuntime final : private engine::IEngineTimers, private engine::IEngineEvents {
 public:
  TransmitterRuntime(IRuntimeFactory& factory, settings::RunState& run, const settings::SideConfig& config);
  TransmitterRuntime(const TransmitterRuntime&) = delete;
  TransmitterRuntime& operator=(const TransmitterRuntime&) = delete;
  ~TransmitterRuntime() override;  // everything off, the port let go

  // Who shows the runtime; until one is set its events go nowhere.
  void SetEvents(IRuntimeEvents* events) { FView = events; }
  // The state as the showing thread sees it (see StateMirror).
  engine::TransmissionState& State() { return FMirror.View(); }
  std::int32_t TimeOfDayMs();
  // UTC in ms since 1970-01-01 on the runtime's clock.
  std::int64_t UtcNowMs() { return FClock.UtcNowMs(); }
  // Why the wanted tone output is not used; empty when it is.
  const std::string& ToneProblem() const { return FTone.Problem; }

  // The port, and with it every other output vorel.ini configures: opened
  // with both lines off (RunState::LptBase follows); false with the reason of
  // the first that failed. Opening again lets the held ones go first.
  bool OpenPort(settings::PortRef port);
  std::string PortFailureReason();
  // The port held, or the last one tried.
  settings::PortRef Port();
  // Lines off, then the port and the other outputs are let go; false when no
  // port was held or a close failed.
  bool ReleasePort();
  // The PTT/DFCW line by hand (the transmitter test).
  void SetPttLine(bool on);
  // The key and PTT/DFCW lines as last switched; safe from any thread.
  bool KeyLineOn() const { return FOutputs.KeyOn(); }
  bool PttLineOn() const { return FOutputs.PttOn(); }
  const settings::SideConfig& Config() const { return FConfig; }
  // A copy of the engine as it stands, with the lines as they are, to run
  // ahead on a simulated clock away from the keying thread (the Preview of
  // what this transmission will key).
  std::unique_ptr<engine::EngineCopy> CopyEngine();
  // The kernel's word on the clock, read afresh.
  hw::ClockHealthState ClockHealth() { return FFactory.ClockHealth().Read(); }

  // The engine's set-ups and commands, as the window's buttons give them.
  // Every call throws KeyingStopped once the keying thread's loop has ended
  // on a failure; everything is switched off then.
  void Activate(const settings::KeyerSettings& settings);
  void SetupTransmit() { Command([this] { NewStart([this] { FEngine.SetupTransmit(); }); }); }
  // A transmit set-up that starts now or waits for the settings' StartTime,
  // whatever the RunState said before (a timetable's slot chooses).
  void SetupTransmit(bool startNow);
  void SetupQso() { Command([this] { NewStart([this] { FEngine.SetupQso(); }); }); }
  void StartQso(std::string_view startTime) {
    Command([this, startTime] { NewStart([&] { FEngine.StartQsoTransmission(startTime); }); });
  }
  void StopQso() { Command([this] { FEngine.StopQsoTransmission(); }); }
  void SetupTest() { Command([this] { NewStart([this] { FEngine.SetupTest(); }); }); }
  void PushTestKey();
  void ReleaseTestKey();
  // Cancel: key, tone, PTT/DFCW off; a fast identification keys nothing more.
  void Cancel();
  // The program ends: Cancel, and no timer runs any more.
  void Stop();
  // The window closes: no timer runs any more; the lines stay as they are.
  void StopTimers();

  void SetCaptionClock(bool on);
  // A view that shows no running clock (vorel-cli) wants no caption ticks:
  // its thread then sleeps between the steps, a whole night between slots.
  void ShowNoCaptionClock() { FCaptionClockShown.store(false, std::memory_order_relaxed); }
  bool TicksActive();
  bool CaptionClockActive();
  // One engine step, as the tick timer gives it.
  void KeyTimerTimer();
  // What the keying thread runs with ("real-time priority (SCHED_FIFO 10)").
  std::string SchedulingPolicy() const { return FExecutor->SchedulingPolicy(); }
  // A lost port is tried again this often while a beacon waits for it.
  static constexpr std::uint32_t ReopenIntervalMs = 10'000;

  // Catches SIGINT, SIGTERM and SIGHUP: everything off and held off first,
  // then onSignal. With onReload, SIGHUP switches nothing off and calls
  // onReload (a service re-reading its settings), as often as it comes.
  // Ctrl-Z (SIGTSTP, SIGTTIN, SIGTTOU) switches everything off before the
  // process stops; once it goes on, the transmission under way has ended.
  bool WatchSignals(std::function<void(int signal)> onSignal, std::function<void()> onReload = {});
  // A held test carrier goes off after this long.
  static constexpr std::uint32_t TestCarrierLimitMs = 10 * 60'000;

  // New settings for a running beacon, taken at the next repeat start and
  // never in the middle of a text. reopen: the port or vorel.ini changed, so
  // the outputs are opened again there (with both lines off, as always)
  // after atStart has put the new vorel.ini in place; an opening that fails
  // counts as a lost line.
  void TakeSettingsAtNextStart(const settings::KeyerSettings& settings, bool reopen, std::function<void()> atStart);
  bool SettingsWaiting();
  // Hears every step on the keying thread itself (an edge log measuring the
  // instants the lines change at); nullptr: none.
  void SetStepMeter(IStepMeter* meter);
  // How many steps of the keying (ticks and deadlines) have run; safe from
  // any thread. A view is told StepEnded only for the steps that changed
  // something: this shows that the quiet ones still come.
  std::uint64_t StepsServed() const { return FStepsServed.load(std::memory_order_relaxed); }

 private:
  // engine::IEngineTimers
  void TicksWanted(bool on) override { FTimers.Ticks(on); }
  void WakeAt(std::uint32_t tickMs) override { FTimers.WakeAt(tickMs); }
  void CaptionClockWanted(bool on) override { CaptionClock(on); }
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
  void ClockStepped(std::int64_t deltaMs) override;
  void SettingsTaken(const settings::KeyerSettings& settings) override;
  // Runs work on the keying thread with the window's edits of the state
  // carried in, then hands the view what the work told.
  void Command(const std::function<void()>& work);
  // On the keying thread: an event for the view, with the state as it is now.
  void TellView(std::function<void(IRuntimeEvents&)> event);
  // On the keying thread, at the end of every step: when it told anything
  // or changed the state, the state for the view (with StepEnded after a
  // tick or a deadline); a step of the runtime's own timers then has it
  // delivered.
  void EndOfStep();
  // On the showing thread: everything told so far, in order.
  void DeliverToView();
  bool OpenOutputs(settings::PortRef port);  // OpenPort on the keying thread
  // SetCaptionClock on the keying thread: the showing thread's timer follows
  // in order with what is told.
  void CaptionClock(bool on);
  void Cancelled();                          // Cancel on the keying thread
  void Check(const hw::LineResult& result);
  void TryReopen();  // every ReopenIntervalMs while lost lines are awaited
  void CarrierLimitReached();
  // At the start of every step and command: a stall the watchdog switched
  // off ends the transmission under way.
  void TakeWatchdogTrip();
  // On the keying thread: the transmission under way ends here, everything
  // off, the outputs kept; a beacon of repeats goes on at its next start.
  void Interrupt(const std::string& why);
  // On the keying thread: a start by the window or the command line; lines
  // held off by a signal may come on again.
  template <typename Work> void NewStart(Work work) {
    FOutputs.ReleaseHold();
    work();
  }
  // After SIGCONT: the stop ended the transmission.
  void Continued(int signal, std::int64_t stoppedMs);
  // On the showing thread: the keying thread's loop ended on a failure.
  void KeyingLoopEnded(const std::string& reason);
  void Tick();  // one step of the engine on the keying thread, then the look-ahead
  // A step that switches lines at the instant `step` serves.
  template <typename Work> void RunStep(const ServedStep& step, Work work);
  void PlanAhead();  // after each step (a tick or a deadline)

  void Post(EventRelay::Message message);  // on its way to the view, as one more thing told

  IRuntimeFactory& FFactory;
  std::unique_ptr<IKeyingExecutor> FExecutor;  // first: its thread ends after everything it runs
  KeyingCopy<settings::RunState> FRun;  // the caller's RunState; the engine works on its copy
  const settings::SideConfig& FConfig;
  hw::IClock& FClock;
  ToneSource FTone;
  hw::OutputSet FOutputs{*FTone.Speaker};
  LookAheadPlanner FPlanner{FFactory.MonotonicNsOfTick()};  // keying thread: the held outputs that plan
  OutputHolder FHeld{FFactory, FConfig, FOutputs, FPlanner};  // keying thread
  engine::TransmissionState FState;
  engine::KeyingEngine FEngine;
  RuntimeTimers FTimers;
  // Keying thread: why the lines the engine loses now are not lost (an
  // interruption); LinesLost then keeps the outputs and tells the view so.
  std::optional<std::string> FInterruption;
  bool FInterrupting = false;
  settings::KeyerSettings FSettingsOfRun;  // what the outputs took at the last activation
  IRuntimeEvents* FView = nullptr;  // showing thread
  bool FReopenAtStart = false;         // the settings waiting need the outputs opened again
  std::function<void()> FAtStart;      // puts their vorel.ini in place
  StateMirror FMirror;              // showing thread
  bool FInCommand = false;          // keying thread
  IStepMeter* FStepMeter = nullptr;  // keying thread
  EventRelay FRelay;
  engine::TransmissionState FLastStateTold;  // keying thread: the state as last put on its way
  bool FStepTold = false;                    // keying thread: the step under way told something
  bool FStepServed = false;                  // keying thread: the step under way is a tick or a deadline
  // Keying thread: the status line as last told (views set it from these alone).
  std::optional<std::string> FLastStatus;
  std::optional<bool> FStatusShown;
  std::atomic<std::uint64_t> FStepsServed{0};
  std::atomic<bool> FCaptionClockShown{true};
  KeyWatchdog FWatchdog{{[this] { return FOutputs.KeyOn(); }, [this] { return FOutputs.SwitchOffNow(); },
                         FFactory.WatchdogClock(), {}}};
  hw::SafetyGuard FGuard{FOutputs};  // last: it switches off before the rest goes
};

}  // namespace vorel::runtime
