/*
 * Runs the engine on the keying thread and lets the showing thread work with it through commands
 * and snapshots. Command carries the window's edits and the run state over, does the work as one
 * step and brings the run state back; the timers' handlers are steps too. What the engine tells is
 * posted with a copy of its state, and DeliverToView hands it on in order on the showing thread.
 * Interrupt uses the engine's own path for lost lines to end a transmission whose port is still
 * good, and LinesLost tells the two cases apart by FInterruption.
 */
#include "runtime/TransmitterRuntime.h"

#include <algorithm>
#include <cstring>

#include <utility>

#include "core/TextConv.h"
#include "engine/TimeOps.h"

namespace vorel::runtime {

TransmitterRuntime::TransmitterRuntime(IRuntimeFactory& factory, settings::RunState& run,
                                       const settings::SideConfig& config)
    : FFactory(factory),
      FExecutor(factory.NewExecutor()),
      FRun(run),
      FConfig(config),
      FClock(factory.Clock()),
      FTone(factory.NewTone(config)),
      FEngine(FRun.Copy(), FState, FClock, FOutputs, *FTone.Speaker, *this, *this),
      // The keying thread's handlers are each a step of their own.
      FTimers(factory, *FExecutor,
              {.Tick =
                   [this] {
                     Tick();
                     EndOfStep();
                   },
               .Deadline =
                   [this] {
                     // The step gets the tick the deadline was set for, not the one it fired at,
                     // so a meter can set the two against each other.
                     RunStep({true, FTimers.DeadlineTickMs()}, [this] {
                       FEngine.DeadlineReached();
                       PlanAhead();
                     });
                     EndOfStep();
                   },
               .CarrierLimit = [this] { CarrierLimitReached(); },
               .Reopen =
                   [this] {
                     TryReopen();
                     EndOfStep();
                   },
               // The caption clock is the window's alone: it ticks on the
               // showing thread and wakes the keying thread for nothing.
               .CaptionTick =
                   [this] {
                     DeliverToView();
                     if (FView) FView->CaptionClockTick();
                   }}) {
  // Showing thread: nothing more can be keyed.
  FExecutor->WhenStopped([this](const std::string& reason) { KeyingLoopEnded(reason); });
}

// A carrier released in the meantime needs nothing more. This is no served step: the meter is not
// asked and the view hears no StepEnded.
void TransmitterRuntime::CarrierLimitReached() {
  if (FState.TestKeyDown) {
    FEngine.ReleaseTestKey();
    TellView([](IRuntimeEvents& view) {
      view.KeyingInterrupted("the test carrier was switched off after 10 minutes, the longest it is held");
    });
  }
  EndOfStep();
}

// KeyingStopped must not leave a destructor, as that would end the program.
TransmitterRuntime::~TransmitterRuntime() {
  try {
    Stop();
    // Out of the program, the view gone: ReleasePort before it is where a
    // failed close is told.
    Command([this] { static_cast<void>(FHeld.Drop()); });
  } catch (const KeyingStopped&) {
    // Switched off as the loop ended; the outputs close as they go.
  }
}

// Called on the showing thread; returns once the work is done and all it told has reached the
// view. When the keying loop has ended it throws KeyingStopped, and the caller's run state stays
// as it was.
void TransmitterRuntime::Command(const std::function<void()>& work) {
  // Edits and run state are copied here, on the thread that owns them; the keying thread sees only
  // the copies.
  const StateMirror::Edits edits = FMirror.TakeEdits();
  settings::RunState run = FRun.Original();
  try {
    FExecutor->Call([&] {
      FInCommand = true;
      edits.ApplyTo(FState);
      FRun.Copy() = run;
      // Taken before the work, so that a trip ends the transmission that was cut off and not one
      // the work is about to start.
      TakeWatchdogTrip();
      work();
      EndOfStep();
      // Read after the work, so that what the engine wrote into the run state goes back to the
      // window's side.
      run = FRun.Copy();
      FInCommand = false;
    });
    FRun.HandBack(run);
  } catch (const KeyingStopped&) {
    // No keying thread is left to do it, so the lines are switched off from here; the exception
    // already tells the failure.
    static_cast<void>(FOutputs.SwitchOffNow());
    throw;
  }
  DeliverToView();
}

void TransmitterRuntime::KeyingLoopEnded(const std::string& reason) {
  // The lines are held off before the view hears anything, and even when there is no view.
  static_cast<void>(FOutputs.HoldOff());
  const std::string name = FHeld.PortName();
  if (!FView) return;
  FView->LinesLost({name, reason, name}, reason + "; everything was switched off", false);
  FView->TransmissionEnded();
}

void TransmitterRuntime::TellView(std::function<void(IRuntimeEvents&)> event) { Post({FState, std::move(event), {}}); }

void TransmitterRuntime::Post(EventRelay::Message message) {
  FRelay.Post(std::move(message));
  // EndOfStep compares against this state: a change already posted with an event is not posted
  // again.
  FLastStateTold = FState;
  FStepTold = true;
}

void TransmitterRuntime::EndOfStep() {
  // The watchdog learns how long the silence until the next step may last; with no timer running
  // there is no such time.
  FWatchdog.Pet(FTimers.NextDueInMs(FClock.TickMs()));
  const bool served = std::exchange(FStepServed, false);
  // Most ticks change nothing the view sees: they wake no other thread.
  if (!FStepTold && FState == FLastStateTold) return;
  // StepEnded goes last, after all the step told, with the state it left behind. Work that was no
  // served step sends a bare snapshot, and only if the state changed since the last post.
  if (served) TellView([](IRuntimeEvents& view) { view.StepEnded(); });
  else if (!(FState == FLastStateTold)) TellView(nullptr);
  // Cleared after the posts above, because Post sets it.
  FStepTold = false;
  // A command's caller delivers them itself as the command returns.
  if (!FInCommand) FExecutor->ToShowingThread([this] { DeliverToView(); });
}

void TransmitterRuntime::DeliverToView() {
  FRelay.Deliver([this](EventRelay::Message& message) {
    // The mirror is brought up to date before the event, so that the view's handler reads the
    // state as it was when the event was told. Without a view the mirror and the caption clock
    // still follow.
    FMirror.Apply(message.State);
    if (message.CaptionClock) FTimers.CaptionClock(*message.CaptionClock);
    if (message.Event && FView) message.Event(*FView);
  });
}

template <typename Work>
void TransmitterRuntime::RunStep(const ServedStep& step, Work work) {
  // The trip is dealt with outside the metered span, which covers the work alone.
  TakeWatchdogTrip();
  if (FStepMeter) FStepMeter->StepBegins(step);
  work();
  if (FStepMeter) FStepMeter->StepEnded();
  // A bare count that orders no other data, so relaxed is enough.
  FStepsServed.fetch_add(1, std::memory_order_relaxed);
  FStepServed = true;
}

void TransmitterRuntime::KeyTimerTimer() {
  Command([this] { Tick(); });
}

void TransmitterRuntime::Tick() {
  RunStep({}, [this] {
    FEngine.KeyTimerTimer();
    // Planned after the engine has worked, from the state and the deadline this tick left.
    PlanAhead();
  });
}

void TransmitterRuntime::PlanAhead() {
  FPlanner.Plan({FEngine, FState, FRun.Copy(), FClock, FTimers.TicksActive(), FTimers.Deadline()});
}

std::unique_ptr<engine::EngineCopy> TransmitterRuntime::CopyEngine() {
  std::unique_ptr<engine::EngineCopy> copy;
  Command([this, &copy] {
    // Filled within one command, so that engine, state, timers and lines belong to the same moment
    // and no tick falls between them.
    copy = std::make_unique<engine::EngineCopy>(engine::LookAheadInput{
        FEngine, FState, FRun.Copy(), FClock.NowMs(), FClock.TickMs(), FTimers.TicksActive(), FTimers.Deadline(),
        {0, FOutputs.KeyOn(), FOutputs.PttOn()}, FClock.UtcNowMs()});
  });
  return copy;
}

void TransmitterRuntime::TakeWatchdogTrip() {
  if (FWatchdog.TakeTripped()) Interrupt(std::string(KeyWatchdog::TripMessage));
}

// The engine is told that its outputs failed and then that they are back. In between it calls
// LinesLost, which finds FInterruption set, tells the view of an interruption and clears it; the
// port stays open throughout.
void TransmitterRuntime::Interrupt(const std::string& why) {
  const std::string name = FHeld.PortName();
  FTimers.StopCarrierLimit();
  FInterruption = why;
  FEngine.OutputsFailed({name, why, name});
  // A real loss that came first stays one: the engine told nothing now.
  if (FInterruption) {
    // Cleared, or the next real loss would be told as this interruption.
    FInterruption.reset();
    return;
  }
  // While this is set LinesBack stays silent, since the view never heard of a loss.
  FInterrupting = true;
  FEngine.OutputsBack();
  FInterrupting = false;
}

void TransmitterRuntime::Continued(int signal, std::int64_t stoppedMs) {
  Command([&] {
    // Between transmissions (a start time or the next repeat awaited) the
    // stop cut nothing off: the wait goes on.
    const bool between = !FState.TestKeyDown && (FState.EngineState == engine::EngineState::Idle ||
                                                 FState.EngineState == engine::EngineState::WaitStartTime ||
                                                 FState.EngineState == engine::EngineState::WaitNextTransmission);
    if (between) {
      FOutputs.ReleaseHold();
      return;
    }
    // The name comes without its SIG, and is null for a number the library does not know, which
    // gives "SIG?". The time is rounded to whole seconds: 1499 ms gives 1 and 1500 ms gives 2.
    const char* name = ::sigabbrev_np(signal);
    Interrupt("the program was stopped (SIG" + std::string(name ? name : "?") + ") for " +
              std::to_string((stoppedMs + 500) / 1000) + " s, with every line off");
    // Lifted last: the engine has ended the cut transmission by now, so nothing of it reaches the
    // lines again.
    FOutputs.ReleaseHold();
  });
}

bool TransmitterRuntime::WatchSignals(std::function<void(int)> onSignal, std::function<void()> onReload) {
  return FGuard.WatchSignals(std::move(onSignal), std::move(onReload),
                             [this](int signal, std::int64_t stoppedMs) { Continued(signal, stoppedMs); });
}

void TransmitterRuntime::PushTestKey() {
  Command([this] {
    NewStart([this] { FEngine.PushTestKey(); });
    // The limit counts from the first push: a further one while the carrier is held does not put
    // it off. A push the engine did not take sets none.
    if (!FState.TestKeyDown || FTimers.CarrierLimited()) return;
    FTimers.LimitCarrierAt(FClock.TickMs() + TestCarrierLimitMs);
  });
}

void TransmitterRuntime::ReleaseTestKey() {
  Command([this] {
    FEngine.ReleaseTestKey();
    FTimers.StopCarrierLimit();
  });
}

// Reads the clock on the calling thread, with no command.
std::int32_t TransmitterRuntime::TimeOfDayMs() { return engine::NowMs(FClock); }

bool TransmitterRuntime::OpenPort(settings::PortRef port) {
  bool opened = false;
  Command([&] { opened = OpenOutputs(port); });
  if (port.LptBase() != 0) {
    // Done after the command, which hands back a run state copied before it and would overwrite an
    // earlier change.
    settings::RunState run = FRun.Original();
    run.LptBase = port.LptBase();
    FRun.HandBack(run);
  }
  return opened;
}

// Keying thread only; shared by OpenPort, the tries after a loss and settings that move the port.
// An opening asked for now takes the place of a try still pending.
bool TransmitterRuntime::OpenOutputs(settings::PortRef port) {
  FTimers.StopReopen();
  const bool opened = FHeld.Open(port);
  // A close on the way (settings that move the outputs) is told like any failed switch.
  Check(FHeld.ClosedBefore());
  if (!opened) return false;
  // The openings leave the lines as they come, so both are switched off here. A failure is told to
  // the view, but the port still counts as opened.
  Check(FOutputs.SetKeyLine(false));
  Check(FOutputs.SetPttLine(false));
  return true;
}

std::string TransmitterRuntime::PortFailureReason() {
  std::string reason;
  Command([&] { reason = FHeld.FailureReason(); });
  return reason;
}

settings::PortRef TransmitterRuntime::Port() {
  settings::PortRef port;
  Command([&] { port = FHeld.Port(); });
  return port;
}

void TransmitterRuntime::SetupTransmit(bool startNow) {
  settings::RunState run = FRun.Original();
  run.KeyFormMode = settings::KeyFormMode::Transmit;
  run.StartNow = startNow;
  // Handed back before the set-up, so that the next command carries mode and start to the keying
  // thread.
  FRun.HandBack(run);
  SetupTransmit();
}

bool TransmitterRuntime::ReleasePort() {
  bool closed = false;
  Command([&] {
    if (!FHeld.HoldsPort()) return;
    // Switched off while the port is still held. Without a port nothing is switched and the answer
    // is false.
    Check(FOutputs.SetKeyLine(false));
    Check(FOutputs.SetPttLine(false));
    closed = FHeld.Release();
  });
  return closed;
}

void TransmitterRuntime::SetPttLine(bool on) {
  Command([this, on] { Check(FOutputs.SetPttLine(on)); });
}

void TransmitterRuntime::Activate(const settings::KeyerSettings& settings) {
  Command([&] {
    // Kept for TryReopen, which gives them to the outputs it opens anew.
    FSettingsOfRun = settings;
    FHeld.TakeRunSettings(settings, FRun.Copy().KeyFormMode);
    // The window starts with an empty status line.
    FLastStatus.reset();
    // Both records are emptied, so that the first status of this run is told even if it equals the
    // last one of the run before.
    FStatusShown.reset();
    FEngine.ResetForActivation(settings);
  });
}

void TransmitterRuntime::Cancelled() {
  FTimers.StopDeadline();
  FTimers.StopCarrierLimit();
  FEngine.SwitchOff();
}

void TransmitterRuntime::Cancel() {
  Command([this] { Cancelled(); });
}

// Goes further than Cancel, which leaves the ticks, a pending reopening and the caption clock
// running.
void TransmitterRuntime::Stop() {
  Command([this] {
    Cancelled();
    FTimers.StopKeying();
    CaptionClock(false);
  });
}

// Stops the timers only and switches no line: a transmission under way has to be cancelled first.
void TransmitterRuntime::StopTimers() {
  Command([this] {
    FTimers.StopKeying();
    CaptionClock(false);
  });
}

bool TransmitterRuntime::TicksActive() {
  bool active = false;
  Command([&] { active = FTimers.TicksActive(); });
  return active;
}

bool TransmitterRuntime::CaptionClockActive() {
  Command([] {});  // what the keying thread told so far, delivered
  return FTimers.CaptionClockActive();
}

void TransmitterRuntime::SetCaptionClock(bool on) {
  Command([this, on] { CaptionClock(on); });
}

void TransmitterRuntime::CaptionClock(bool on) {
  // The caption timer belongs to the showing thread, so the wish travels as a message, in order
  // with the events. When the caption clock is not shown, on becomes off.
  Post({FState, nullptr, on && FCaptionClockShown.load(std::memory_order_relaxed)});
}


// The engine's events, handed on to the view on the showing thread.
void TransmitterRuntime::CaptionChanged(std::string_view caption) {
  // The text is copied, as the view hears it only after this call has returned and the caller's
  // buffer may be gone.
  TellView([caption = std::string(caption)](IRuntimeEvents& view) { view.CaptionChanged(caption); });
}

void TransmitterRuntime::TextChanged(engine::EngineText text, std::string_view value) {
  // The status line is told every tick and changes once a second.
  if (text == engine::EngineText::Status) {
    // An emptied record equals no text, not even an empty one.
    if (FLastStatus == value) return;
    FLastStatus = value;
  }
  TellView([text, value = std::string(value)](IRuntimeEvents& view) { view.TextChanged(text, value); });
}

void TransmitterRuntime::TextShown(engine::EngineText text, bool shown) {
  // While it waits, the engine shows the status line every tick.
  if (text == engine::EngineText::Status) {
    if (FStatusShown == shown) return;
    FStatusShown = shown;
  }
  TellView([text, shown](IRuntimeEvents& view) { view.TextShown(text, shown); });
}

void TransmitterRuntime::EditAllowed(bool allowed) {
  TellView([allowed](IRuntimeEvents& view) { view.EditAllowed(allowed); });
}

void TransmitterRuntime::TransmissionEnded() {
  // A deadline still pending would wake the engine for a transmission that is over.
  FTimers.StopDeadline();
  TellView([](IRuntimeEvents& view) { view.TransmissionEnded(); });
}

void TransmitterRuntime::QsoLineEnded() {
  TellView([](IRuntimeEvents& view) { view.QsoLineEnded(); });
}

void TransmitterRuntime::StartTimeCleared() {
  TellView([](IRuntimeEvents& view) { view.StartTimeCleared(); });
}

void TransmitterRuntime::OutputFailed(const hw::LineResult& failure) {
  TellView([failure](IRuntimeEvents& view) { view.OutputFailed(failure); });
}

void TransmitterRuntime::LinesLost(const hw::LineResult& failure, std::string_view message, bool waitsForThem) {
  // Nothing is left to key at that instant, whether the lines are lost or the transmission was
  // interrupted.
  FTimers.StopDeadline();
  if (FInterruption) {
    const std::string told =
        "the transmission was interrupted at " + core::FormatTimeOfDayMs(engine::NowMs(FClock)) + ": " + *FInterruption;
    // Emptied to show Interrupt that the view has been told. The return skips the drop and the
    // tries below, since the port is still good.
    FInterruption.reset();
    TellView([told](IRuntimeEvents& view) { view.KeyingInterrupted(told); });
    return;
  }
  TellView([failure, message = std::string(message), waitsForThem](IRuntimeEvents& view) {
    view.LinesLost(failure, message, waitsForThem);
  });
  // When the engine does not wait, the run is over and no try is set: the next opening has to be
  // asked for.
  if (!waitsForThem) return;
  // The device is let go (an unplugged adapter comes back under a new
  // descriptor) and tried again, with the same drop of the lines as any
  // opening. Its close fails with the line: that is told already.
  static_cast<void>(FHeld.Drop());
  FTimers.ReopenAt(FClock.TickMs() + ReopenIntervalMs);
}

void TransmitterRuntime::TryReopen() {
  // The engine may have stopped waiting since the try was set, for instance after a cancel; then
  // the tries end here.
  if (!FEngine.LinesLost()) return;
  if (OpenOutputs(FHeld.Port())) {
    // Newly opened outputs know nothing of this run, and the engine may key as soon as it hears
    // they are back, so the settings go first.
    FHeld.TakeRunSettings(FSettingsOfRun, FRun.Copy().KeyFormMode);
    FEngine.OutputsBack();
    return;
  }
  FTimers.ReopenAt(FClock.TickMs() + ReopenIntervalMs);
}

void TransmitterRuntime::LinesBack() {
  if (FInterrupting) return;  // they were never lost
  TellView([](IRuntimeEvents& view) { view.LinesBack(); });
}

void TransmitterRuntime::ClockStepped(std::int64_t deltaMs) {
  TellView([deltaMs](IRuntimeEvents& view) { view.ClockStepped(deltaMs); });
}

void TransmitterRuntime::TakeSettingsAtNextStart(const settings::KeyerSettings& settings, bool reopen,
                                                 std::function<void()> atStart) {
  Command([&] {
    // A reopening once asked for stays asked for until the next start, even if later settings come
    // without one; the latest atStart replaces the one before.
    FReopenAtStart = FReopenAtStart || reopen;
    FAtStart = std::move(atStart);
    FEngine.TakeSettingsAtNextStart(settings);
  });
}

bool TransmitterRuntime::SettingsWaiting() {
  bool waiting = false;
  Command([&] { waiting = FEngine.SettingsWaiting(); });
  return waiting;
}

void TransmitterRuntime::SetStepMeter(IStepMeter* meter) {
  // Set between steps, so that no step begins on one meter and ends on another. The meter is not
  // owned: it must live until another or null is set.
  Command([&] { FStepMeter = meter; });
}

void TransmitterRuntime::SettingsTaken(const settings::KeyerSettings& settings) {
  FSettingsOfRun = settings;
  // Runs before the port is looked at, so that the opening below already finds what it put in
  // place. It is dropped after one run.
  if (FAtStart) FAtStart();
  FAtStart = nullptr;
  const settings::PortRef port = settings::PortRef::Of(settings.PortNumber);
  // Outputs stay open when the port has the same type and number and nobody asked for a reopening.
  if (FReopenAtStart || port.Type != FHeld.Port().Type || port.Number != FHeld.Port().Number) {
    FReopenAtStart = false;
    // On the keying thread already: the opening itself, not the command.
    if (!OpenOutputs(port)) {
      const std::string name = FHeld.PortName();
      // The engine must not key on outputs that did not open. The view still hears of the
      // settings, since the engine has taken them.
      FEngine.OutputsFailed({name, FHeld.FailureReason(), name});
      TellView([settings](IRuntimeEvents& view) { view.SettingsTaken(settings); });
      return;
    }
  }
  FHeld.TakeRunSettings(settings, FRun.Copy().KeyFormMode);
  TellView([settings](IRuntimeEvents& view) { view.SettingsTaken(settings); });
}

// A failed switch is told to the view and the work goes on; it does not end the transmission here.
void TransmitterRuntime::Check(const hw::LineResult& result) {
  if (!result.Ok()) OutputFailed(result);
}

}  // namespace vorel::runtime
