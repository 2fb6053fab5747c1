#include "runtime/TransmitterRuntime.h"

#include <time.h>

#include <utility>

#include "engine/LookAhead.h"
#include "engine/TimeOps.h"
#include "hw/IPlannedOutput.h"

namespace vorel::runtime {

TransmitterRuntime::TransmitterRuntime(IRuntimeFactory& factory, settings::RunState& run,
                                       const settings::SideConfig& config)
    : FFactory(factory),
      FExecutor(factory.NewExecutor()),
      FRun(run),
      FConfig(config),
      FClock(factory.Clock()),
      FTone(factory.NewTone(config)),
      FEngine(run, FState, FClock, FOutputs, *FTone.Speaker, *this, *this),
      FKeyTicks(FExecutor->NewTimer()),
      FCaptionTicks(factory.NewTimer()),
      FWake(FExecutor->NewTimer()),
      FReopen(FExecutor->NewTimer()) {
  // The handlers run on the keying thread; each is a step of its own.
  FKeyTicks->SetHandler([this] {
    Tick();
    EndOfStep();
  });
  // The caption clock is the window's alone: it ticks on the showing thread
  // and wakes the keying thread for nothing.
  FCaptionTicks->SetHandler([this] {
    DeliverTold();
    if (FView) FView->CaptionClockTick();
  });
  FWake->SetHandler([this] {
    Serve({true, FDeadlineTickMs}, [this] {
      Stepped();
      FEngine.DeadlineReached();
      PlanAhead();
    });
    EndOfStep();
  });
  FReopen->SetHandler([this] {
    TryReopen();
    EndOfStep();
  });
}

TransmitterRuntime::~TransmitterRuntime() {
  Stop();
  Command([this] { DropOutputs(); });
}

void TransmitterRuntime::Command(const std::function<void()>& work) {
  const StateMirror::Edits edits = FMirror.TakeEdits();
  FExecutor->Call([&] {
    FInCommand = true;
    edits.ApplyTo(FState);
    work();
    EndOfStep();
    FInCommand = false;
  });
  DeliverTold();
}

void TransmitterRuntime::Tell(std::function<void(IRuntimeEvents&)> event) { Push({FState, std::move(event), {}}); }

void TransmitterRuntime::Push(Told told) {
  {
    const std::lock_guard<std::mutex> lock(FToldMutex);
    FTold.push_back(std::move(told));
  }
  FLastTold = FState;
  FToldInStep = true;
}

void TransmitterRuntime::EndOfStep() {
  const bool served = std::exchange(FStepServed, false);
  // Most ticks change nothing the view sees: they wake no other thread.
  if (!FToldInStep && FState == FLastTold) return;
  if (served) Tell([](IRuntimeEvents& view) { view.StepEnded(); });
  else if (!(FState == FLastTold)) Tell(nullptr);
  FToldInStep = false;
  // A command's caller delivers them itself as the command returns.
  if (!FInCommand) FExecutor->ToShowingThread([this] { DeliverTold(); });
}

void TransmitterRuntime::DeliverTold() {
  // One at a time: a view that calls a command meanwhile delivers the rest
  // itself, still in order.
  for (;;) {
    Told told;
    {
      const std::lock_guard<std::mutex> lock(FToldMutex);
      if (FTold.empty()) return;
      told = std::move(FTold.front());
      FTold.pop_front();
    }
    FMirror.Apply(told.State);
    if (told.CaptionClock) {
      if (*told.CaptionClock) FCaptionTicks->StartTicks();
      else FCaptionTicks->Stop();
    }
    if (told.Event && FView) told.Event(*FView);
  }
}

// Closing happens on the way to another opening or out of the program: its
// result has nobody left to tell.
void TransmitterRuntime::CloseOthers() {
  for (auto& other : FOthers) {
    FOutputs.Remove(*other);
    static_cast<void>(other->Close());
  }
  FOthers.clear();
}

void TransmitterRuntime::DropOutputs() {
  CloseOthers();
  if (!FPort) return;
  FOutputs.Remove(*FPort);
  static_cast<void>(FPort->Close());
}

template <typename Work>
void TransmitterRuntime::Serve(const ServedStep& step, Work work) {
  if (FStepMeter) FStepMeter->StepBegins(step);
  work();
  if (FStepMeter) FStepMeter->StepEnded();
  FStepsServed.fetch_add(1, std::memory_order_relaxed);
  FStepServed = true;
}

void TransmitterRuntime::KeyTimerTimer() {
  Command([this] { Tick(); });
}

void TransmitterRuntime::Tick() {
  Serve({}, [this] {
    Stepped();
    FEngine.KeyTimerTimer();
    PlanAhead();
  });
}

void TransmitterRuntime::PlanAhead() {
  for (auto& other : FOthers) {
    auto* planned = dynamic_cast<hw::IPlannedOutput*>(other.get());
    if (planned == nullptr) continue;
    // The time of day counts whole milliseconds of CLOCK_REALTIME: the part
    // of the present millisecond puts the copy's ticks on their instants.
    const std::int64_t nowNs = hw::MonotonicNowNs();
    const std::int32_t nowMs = FClock.NowMs();
    timespec real{};
    clock_gettime(CLOCK_REALTIME, &real);
    const std::int64_t fractionNs = real.tv_nsec % 1'000'000;
    const std::int64_t forMs = planned->LeadNs() / 1'000'000 + LookAheadMarginMs;
    const hw::PlannedLines lines = planned->LinesNow();
    const std::vector<engine::LinesAhead> ahead = engine::LookAhead(AheadFrom(nowMs, lines.Key, lines.Ptt), forMs);
    std::vector<hw::PlannedLines> changes;
    for (const engine::LinesAhead& a : ahead) changes.push_back({nowNs - fractionNs + a.AtMs * 1'000'000, a.Key, a.Ptt});
    planned->Plan(nowNs, nowNs - fractionNs + forMs * 1'000'000, changes);
  }
}

engine::LookAheadInput TransmitterRuntime::AheadFrom(std::int32_t nowMs, bool keyOn, bool pttOn) {
  return {FEngine, FState, FRun, nowMs, FClock.TickMs(), FKeyTicks->Active(),
          FWake->Active() ? std::optional<std::uint32_t>(FDeadlineTickMs) : std::nullopt, {0, keyOn, pttOn}};
}

std::unique_ptr<engine::EngineCopy> TransmitterRuntime::CopyEngine() {
  std::unique_ptr<engine::EngineCopy> copy;
  Command([this, &copy] {
    copy = std::make_unique<engine::EngineCopy>(AheadFrom(FClock.NowMs(), FOutputs.KeyOn(), FOutputs.PttOn()));
  });
  return copy;
}

void TransmitterRuntime::Stepped() {
  FWatchdog.Pet();
  if (!FWatchdog.TakeTripped()) return;
  const std::string name = FPort ? FPort->Name() : std::string("the port");
  FEngine.OutputsFailed({name, "the keying stalled for more than 5 s, so key and PTT were switched off", name});
}

std::int32_t TransmitterRuntime::TimeOfDayMs() { return engine::NowMs(FClock); }

bool TransmitterRuntime::OpenPort(settings::PortRef port) {
  bool opened = false;
  Command([&] { opened = OpenOutputs(port); });
  if (port.LptBase() != 0) FRun.LptBase = port.LptBase();
  return opened;
}

bool TransmitterRuntime::OpenOutputs(settings::PortRef port) {
  FReopen->Stop();
  DropOutputs();
  FPortRef = port;
  FPort = FFactory.NewPort(port, FConfig);
  // A parallel port's lines switch even when it is not held, so the port
  // takes the switches whether or not it opens.
  FOutputs.Add(*FPort);
  if (!FPort->Open()) {
    FPortReason = FPort->FailureReason();
    return false;
  }
  for (auto& other : FFactory.NewOutputs(FConfig)) {
    if (!other->Open()) {
      // One output that fails makes the opening fail: nothing stays held.
      FPortReason = other->FailureReason();
      CloseOthers();
      static_cast<void>(FPort->Close());
      return false;
    }
    FOutputs.Add(*other);
    FOthers.push_back(std::move(other));
  }
  FPortReason.clear();
  Check(FOutputs.SetKeyLine(false));
  Check(FOutputs.SetPttLine(false));
  return true;
}

std::string TransmitterRuntime::PortFailureReason() {
  std::string reason;
  Command([&] { reason = FPortReason; });
  return reason;
}

bool TransmitterRuntime::ReleasePort() {
  bool closed = false;
  Command([&] {
    if (!FPort) return;
    Check(FOutputs.SetKeyLine(false));
    Check(FOutputs.SetPttLine(false));
    closed = FPort->Close().Ok();
    for (auto& other : FOthers) {
      FOutputs.Remove(*other);
      closed = other->Close().Ok() && closed;
    }
    FOthers.clear();
  });
  return closed;
}

void TransmitterRuntime::SetPttLine(bool on) {
  Command([this, on] { Check(FOutputs.SetPttLine(on)); });
}

void TransmitterRuntime::Activate(const settings::KeyerSettings& settings) {
  Command([&] {
    FSettingsOfRun = settings;
    if (FPort) FPort->TakeRunSettings(settings);
    for (auto& other : FOthers) other->TakeRunSettings(settings);
    // The window starts with an empty status line.
    FLastStatus.reset();
    FStatusShown.reset();
    FEngine.ResetForActivation(settings);
  });
}

void TransmitterRuntime::Cancelled() {
  FWake->Stop();
  FEngine.SwitchOff();
}

void TransmitterRuntime::Cancel() {
  Command([this] { Cancelled(); });
}

void TransmitterRuntime::Stop() {
  Command([this] {
    Cancelled();
    FKeyTicks->Stop();
    CaptionClock(false);
    FReopen->Stop();
  });
}

void TransmitterRuntime::StopTimers() {
  Command([this] {
    FKeyTicks->Stop();
    CaptionClock(false);
    FWake->Stop();
    FReopen->Stop();
  });
}

bool TransmitterRuntime::TicksActive() {
  bool active = false;
  Command([&] { active = FKeyTicks->Active(); });
  return active;
}

bool TransmitterRuntime::CaptionClockActive() {
  Command([] {});  // what the keying thread told so far, delivered
  return FCaptionTicks->Active();
}

void TransmitterRuntime::SetCaptionClock(bool on) {
  Command([this, on] { CaptionClock(on); });
}

void TransmitterRuntime::CaptionClock(bool on) { Push({FState, nullptr, on}); }

void TransmitterRuntime::TicksWanted(bool on) {
  if (!on) FKeyTicks->Stop();
  else if (!FKeyTicks->Active()) FKeyTicks->StartTicks();
}

void TransmitterRuntime::WakeAt(std::uint32_t tickMs) {
  FDeadlineTickMs = tickMs;
  FWake->StartOnce(tickMs);
}

// The engine's events, handed on to the view on the showing thread.
void TransmitterRuntime::CaptionChanged(std::string_view caption) {
  Tell([caption = std::string(caption)](IRuntimeEvents& view) { view.CaptionChanged(caption); });
}

void TransmitterRuntime::TextChanged(engine::EngineText text, std::string_view value) {
  // The status line is told every tick and changes once a second.
  if (text == engine::EngineText::Status) {
    if (FLastStatus == value) return;
    FLastStatus = value;
  }
  Tell([text, value = std::string(value)](IRuntimeEvents& view) { view.TextChanged(text, value); });
}

void TransmitterRuntime::TextShown(engine::EngineText text, bool shown) {
  // While it waits, the engine shows the status line every tick.
  if (text == engine::EngineText::Status) {
    if (FStatusShown == shown) return;
    FStatusShown = shown;
  }
  Tell([text, shown](IRuntimeEvents& view) { view.TextShown(text, shown); });
}

void TransmitterRuntime::EditAllowed(bool allowed) {
  Tell([allowed](IRuntimeEvents& view) { view.EditAllowed(allowed); });
}

void TransmitterRuntime::TransmissionEnded() {
  FWake->Stop();
  Tell([](IRuntimeEvents& view) { view.TransmissionEnded(); });
}

void TransmitterRuntime::QsoLineEnded() {
  Tell([](IRuntimeEvents& view) { view.QsoLineEnded(); });
}

void TransmitterRuntime::StartTimeCleared() {
  Tell([](IRuntimeEvents& view) { view.StartTimeCleared(); });
}

void TransmitterRuntime::OutputFailed(const hw::LineResult& failure) {
  Tell([failure](IRuntimeEvents& view) { view.OutputFailed(failure); });
}

void TransmitterRuntime::LinesLost(const hw::LineResult& failure, std::string_view message, bool waitsForThem) {
  FWake->Stop();
  Tell([failure, message = std::string(message), waitsForThem](IRuntimeEvents& view) {
    view.LinesLost(failure, message, waitsForThem);
  });
  if (!waitsForThem) return;
  // The device is let go (an unplugged adapter comes back under a new
  // descriptor) and tried again, with the same drop of the lines as any opening.
  DropOutputs();
  FReopen->StartOnce(FClock.TickMs() + ReopenIntervalMs);
}

void TransmitterRuntime::TryReopen() {
  if (!FEngine.LinesLost()) return;
  if (OpenOutputs(FPortRef)) {
    if (FPort) FPort->TakeRunSettings(FSettingsOfRun);
    for (auto& other : FOthers) other->TakeRunSettings(FSettingsOfRun);
    FEngine.OutputsBack();
    return;
  }
  FReopen->StartOnce(FClock.TickMs() + ReopenIntervalMs);
}

void TransmitterRuntime::LinesBack() {
  Tell([](IRuntimeEvents& view) { view.LinesBack(); });
}

void TransmitterRuntime::ClockStepped(std::int64_t deltaMs) {
  Tell([deltaMs](IRuntimeEvents& view) { view.ClockStepped(deltaMs); });
}

void TransmitterRuntime::TakeSettingsAtNextStart(const settings::KeyerSettings& settings, bool reopen,
                                                 std::function<void()> atStart) {
  Command([&] {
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
  Command([&] { FStepMeter = meter; });
}

void TransmitterRuntime::SettingsTaken(const settings::KeyerSettings& settings) {
  FSettingsOfRun = settings;
  if (FAtStart) FAtStart();
  FAtStart = nullptr;
  const settings::PortRef port = settings::PortRef::Of(settings.PortNumber);
  if (FReopenAtStart || port.Type != FPortRef.Type || port.Number != FPortRef.Number) {
    FReopenAtStart = false;
    // On the keying thread already: the opening itself, not the command.
    if (!OpenOutputs(port)) {
      const std::string name = FPort ? FPort->Name() : std::string("the port");
      FEngine.OutputsFailed({name, FPortReason, name});
      Tell([settings](IRuntimeEvents& view) { view.SettingsTaken(settings); });
      return;
    }
  }
  if (FPort) FPort->TakeRunSettings(settings);
  for (auto& other : FOthers) other->TakeRunSettings(settings);
  Tell([settings](IRuntimeEvents& view) { view.SettingsTaken(settings); });
}

void TransmitterRuntime::Check(const hw::LineResult& result) {
  if (!result.Ok()) OutputFailed(result);
}

}  // namespace vorel::runtime
