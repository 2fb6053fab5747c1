#include "runtime/TransmitterRuntime.h"

#include <time.h>

#include "engine/LookAhead.h"
#include "engine/TimeOps.h"
#include "hw/IPlannedOutput.h"

namespace vorel::runtime {

TransmitterRuntime::TransmitterRuntime(IRuntimeFactory& factory, settings::RunState& run,
                                       const settings::SideConfig& config)
    : FFactory(factory),
      FRun(run),
      FConfig(config),
      FClock(factory.Clock()),
      FTone(factory.NewTone(config)),
      FEngine(run, FState, FClock, FOutputs, *FTone.Speaker, *this, *this),
      FKeyTicks(factory.NewTimer()),
      FCaptionTicks(factory.NewTimer()),
      FWake(factory.NewTimer()),
      FReopen(factory.NewTimer()) {
  FKeyTicks->SetHandler([this] { KeyTimerTimer(); });
  FCaptionTicks->SetHandler([this] {
    if (FView) FView->CaptionClockTick();
  });
  FWake->SetHandler([this] {
    Stepped();
    FEngine.DeadlineReached();
  });
  FReopen->SetHandler([this] { TryReopen(); });
}

TransmitterRuntime::~TransmitterRuntime() {
  Stop();
  DropOutputs();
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

void TransmitterRuntime::KeyTimerTimer() {
  Stepped();
  FEngine.KeyTimerTimer();
  PlanAhead();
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
    const std::vector<engine::LinesAhead> ahead = engine::LookAhead(
        {FEngine, FState, FRun, nowMs, FKeyTicks->Active(), FWake->Active(), {0, lines.Key, lines.Ptt}}, forMs);
    std::vector<hw::PlannedLines> changes;
    for (const engine::LinesAhead& a : ahead) changes.push_back({nowNs - fractionNs + a.AtMs * 1'000'000, a.Key, a.Ptt});
    planned->Plan(nowNs, nowNs - fractionNs + forMs * 1'000'000, changes);
  }
}

void TransmitterRuntime::Stepped() {
  FWatchdog.Pet();
  if (!FWatchdog.TakeTripped()) return;
  const std::string name = FPort ? FPort->Name() : std::string("the port");
  FEngine.OutputsFailed({name, "the keying stalled for more than 5 s, so key and PTT were switched off", name});
}

std::int32_t TransmitterRuntime::TimeOfDayMs() { return engine::NowMs(FClock); }

bool TransmitterRuntime::OpenPort(settings::PortRef port) {
  FReopen->Stop();
  DropOutputs();
  FPortRef = port;
  FPort = FFactory.NewPort(port, FConfig);
  if (port.LptBase() != 0) FRun.LptBase = port.LptBase();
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

bool TransmitterRuntime::ReleasePort() {
  if (!FPort) return false;
  Check(FOutputs.SetKeyLine(false));
  Check(FOutputs.SetPttLine(false));
  bool closed = FPort->Close().Ok();
  for (auto& other : FOthers) {
    FOutputs.Remove(*other);
    closed = other->Close().Ok() && closed;
  }
  FOthers.clear();
  return closed;
}

void TransmitterRuntime::SetPttLine(bool on) { Check(FOutputs.SetPttLine(on)); }

void TransmitterRuntime::Activate(const settings::KeyerSettings& settings) {
  FSettingsOfRun = settings;
  if (FPort) FPort->TakeRunSettings(settings);
  for (auto& other : FOthers) other->TakeRunSettings(settings);
  FEngine.ResetForActivation(settings);
}

void TransmitterRuntime::Cancel() {
  FWake->Stop();
  FEngine.SwitchOff();
}

void TransmitterRuntime::Stop() {
  Cancel();
  StopTimers();
}

void TransmitterRuntime::StopTimers() {
  FKeyTicks->Stop();
  FCaptionTicks->Stop();
  FWake->Stop();
  FReopen->Stop();
}

void TransmitterRuntime::SetCaptionClock(bool on) {
  if (on) FCaptionTicks->StartTicks();
  else FCaptionTicks->Stop();
}

void TransmitterRuntime::TicksWanted(bool on) {
  if (!on) FKeyTicks->Stop();
  else if (!FKeyTicks->Active()) FKeyTicks->StartTicks();
}

void TransmitterRuntime::WakeAt(std::uint32_t tickMs) { FWake->StartOnce(tickMs); }

void TransmitterRuntime::CaptionChanged(std::string_view caption) {
  if (FView) FView->CaptionChanged(caption);
}

void TransmitterRuntime::TextChanged(engine::EngineText text, std::string_view value) {
  if (FView) FView->TextChanged(text, value);
}

void TransmitterRuntime::TextShown(engine::EngineText text, bool shown) {
  if (FView) FView->TextShown(text, shown);
}

void TransmitterRuntime::EditAllowed(bool allowed) {
  if (FView) FView->EditAllowed(allowed);
}

void TransmitterRuntime::TransmissionEnded() {
  FWake->Stop();
  if (FView) FView->TransmissionEnded();
}

void TransmitterRuntime::QsoLineEnded() {
  if (FView) FView->QsoLineEnded();
}

void TransmitterRuntime::StartTimeCleared() {
  if (FView) FView->StartTimeCleared();
}

void TransmitterRuntime::OutputFailed(const hw::LineResult& failure) {
  if (FView) FView->OutputFailed(failure);
}

void TransmitterRuntime::LinesLost(const hw::LineResult& failure, std::string_view message, bool waitsForThem) {
  FWake->Stop();
  if (FView) FView->LinesLost(failure, message, waitsForThem);
  if (!waitsForThem) return;
  // The device is let go (an unplugged adapter comes back under a new
  // descriptor) and tried again, with the same drop of the lines as any opening.
  DropOutputs();
  FReopen->StartOnce(FClock.TickMs() + ReopenIntervalMs);
}

void TransmitterRuntime::TryReopen() {
  if (!FEngine.LinesLost()) return;
  if (OpenPort(FPortRef)) {
    if (FPort) FPort->TakeRunSettings(FSettingsOfRun);
    for (auto& other : FOthers) other->TakeRunSettings(FSettingsOfRun);
    FEngine.OutputsBack();
    return;
  }
  FReopen->StartOnce(FClock.TickMs() + ReopenIntervalMs);
}

void TransmitterRuntime::LinesBack() {
  if (FView) FView->LinesBack();
}

void TransmitterRuntime::Check(const hw::LineResult& result) {
  if (!result.Ok()) OutputFailed(result);
}

}  // namespace vorel::runtime
