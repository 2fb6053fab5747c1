#include "runtime/TimetableDriver.h"

#include <algorithm>
#include <utility>

namespace vorel::runtime {

TimetableDriver::TimetableDriver(TransmitterRuntime& runtime, IRuntimeFactory& factory, timetable::Plan plan,
                                 IRuntimeEvents& view, ITimetableEvents& slotEvents)
    : FRuntime(runtime),
      FFactory(factory),
      FView(view),
      FSlots(slotEvents),
      FRunner(FHost, std::move(plan)),
      FTimer(factory.NewTimer()) {
  FTimer->SetHandler([this] { Look(); });
  FRuntime.SetEvents(this);
}

TimetableDriver::~TimetableDriver() {
  FTimer->Stop();
  FRuntime.SetEvents(&FView);
}

bool TimetableDriver::SlotHost::StartSlot(const settings::KeyerSettings& settings, std::string& why) {
  TransmitterRuntime& runtime = FDriver.FRuntime;
  try {
    if (FDriver.FAtSlot) std::exchange(FDriver.FAtSlot, nullptr)();
    const settings::PortRef wanted = settings::PortRef::Of(settings.PortNumber);
    const settings::PortRef held = runtime.Port();
    // A reload's settings may name another port; a lost one is opened again as it was.
    const bool moved = wanted.Type != held.Type || wanted.Number != held.Number;
    if (FDriver.FLinesLost || FDriver.FReopen || moved) {
      if (!runtime.OpenPort(FDriver.FReopen || moved ? wanted : held)) {
        why = runtime.PortFailureReason();
        FDriver.FLinesLost = true;  // tried again at the next slot
        return false;
      }
      FDriver.FLinesLost = false;
      FDriver.FReopen = false;
    }
    runtime.Activate(settings);
    // A Morse slot waits for its StartTime; a digital one aims at its period itself.
    runtime.SetupTransmit(settings.DigitalChosen());
    return true;
  } catch (const KeyingStopped& stopped) {
    why = stopped.what();
    FDriver.FKeyingStopped = true;
    return false;
  }
}

void TimetableDriver::SlotHost::CancelSlot() {
  try {
    FDriver.FRuntime.Cancel();
    // No tick runs on: a start time still set would key at its second.
    FDriver.FRuntime.StopTimers();
  } catch (const KeyingStopped&) {
    // Everything was switched off as the keying loop ended.
  }
}

bool TimetableDriver::SlotHost::SlotUnderWay() { return !timetable::AwaitsSlotInstant(FDriver.FRuntime.State().EngineState); }

void TimetableDriver::Start() {
  FRunning = true;
  FEndTold = false;
  Look();
}

void TimetableDriver::TakePlan(timetable::Plan plan, bool reopen, std::function<void()> atSlot) {
  FReopen = FReopen || reopen;
  FAtSlot = std::move(atSlot);
  FRunner.TakePlan(std::move(plan));
  if (FRunning) Look();
}

void TimetableDriver::Stop() {
  if (!FRunning) return;
  FRunning = false;
  FTimer->Stop();
  FHost.CancelSlot();
  FRunner.SlotEnded();
  if (!FEndTold) {
    FEndTold = true;
    FView.TransmissionEnded();
  }
}

std::optional<timetable::SlotView> TimetableDriver::Current() const { return FRunner.Current(); }

std::optional<timetable::SlotView> TimetableDriver::Next() const { return FRunner.Next(); }

void TimetableDriver::Look() {
  if (!FRunning) return;
  if (FClockStepped) TakeClockStep();
  FInRunner = true;
  std::int64_t waitMs = FRunner.Step();
  FInRunner = false;
  while (std::exchange(FEndedMeanwhile, false)) {
    FRunner.SlotEnded();
    FInRunner = true;
    waitMs = FRunner.Step();
    FInRunner = false;
  }
  TellSlots();
  // Nothing can be keyed any more: the run ends rather than let every slot pass.
  if (FKeyingStopped) {
    Stop();
    return;
  }
  Arm(waitMs);
}

void TimetableDriver::Arm(std::int64_t ms) {
  const std::int64_t bounded = std::clamp<std::int64_t>(ms, 0, timetable::TimetableRunner::IdleCheckMs);
  FTimer->StartOnce(FFactory.Clock().TickMs() + static_cast<std::uint32_t>(bounded));
}

void TimetableDriver::TellSlots() {
  if (FRunner.SkipCount() != FSkipsTold) {
    FSkipsTold = FRunner.SkipCount();
    FSlots.SlotSkipped(FRunner.LastSkipMessage());
  }
  const std::optional<timetable::SlotView> current = FRunner.Current();
  const std::optional<timetable::SlotView> next = FRunner.Next();
  if (FToldOnce && current == FCurrentTold && next == FNextTold) return;
  FToldOnce = true;
  FCurrentTold = current;
  FNextTold = next;
  FSlots.SlotsChanged(current, next);
  if (current || !next) return;
  FView.TextChanged(engine::EngineText::Status, std::string(WaitingText) + timetable::NextSlotText(*next));
  FView.TextShown(engine::EngineText::Status, true);
}

void TimetableDriver::TakeClockStep() {
  FClockStepped = false;
  FInRunner = true;
  FRunner.ClockStepped();
  FInRunner = false;
}

// The runtime's events, handed on to the view.
void TimetableDriver::CaptionChanged(std::string_view caption) { FView.CaptionChanged(caption); }

void TimetableDriver::TextChanged(engine::EngineText text, std::string_view value) { FView.TextChanged(text, value); }

void TimetableDriver::TextShown(engine::EngineText text, bool shown) { FView.TextShown(text, shown); }

void TimetableDriver::EditAllowed(bool allowed) { FView.EditAllowed(allowed); }

void TimetableDriver::TransmissionEnded() {
  if (!FRunning) {
    if (!FEndTold) {
      FEndTold = true;
      FView.TransmissionEnded();
    }
    return;
  }
  // A slot's end: the beacon goes on at the next slot.
  if (FInRunner) {
    FEndedMeanwhile = true;
    return;
  }
  FRunner.SlotEnded();
  Look();
}

void TimetableDriver::QsoLineEnded() { FView.QsoLineEnded(); }

void TimetableDriver::StartTimeCleared() { FView.StartTimeCleared(); }

void TimetableDriver::OutputFailed(const hw::LineResult& failure) { FView.OutputFailed(failure); }

void TimetableDriver::LinesLost(const hw::LineResult& failure, std::string_view message, bool waitsForThem) {
  FView.LinesLost(failure, message, waitsForThem);
  if (waitsForThem) return;
  // The slot has ended with everything off; the port is opened again for the next one.
  FLinesLost = true;
  if (!FRunning) return;
  if (FInRunner) {
    FEndedMeanwhile = true;
    return;
  }
  FRunner.SlotEnded();
  // The end the engine tells next belongs to this slot: the next look comes from the timer.
  Arm(0);
  TellSlots();
}

void TimetableDriver::LinesBack() { FView.LinesBack(); }

void TimetableDriver::ClockStepped(std::int64_t deltaMs) {
  FView.ClockStepped(deltaMs);
  FClockStepped = true;
}

void TimetableDriver::StateWorked() { FView.StateWorked(); }

void TimetableDriver::SettingsTaken(const settings::KeyerSettings& settings) { FView.SettingsTaken(settings); }

void TimetableDriver::DigitalStarted(std::string_view what) { FView.DigitalStarted(what); }

void TimetableDriver::DigitalEnded() { FView.DigitalEnded(); }

void TimetableDriver::CaptionClockTick() { FView.CaptionClockTick(); }

void TimetableDriver::StepEnded() {
  FView.StepEnded();
  if (!FClockStepped || !FRunning || FInRunner) return;
  TakeClockStep();
  Look();
}

void TimetableDriver::KeyingInterrupted(std::string_view message) { FView.KeyingInterrupted(message); }

}  // namespace vorel::runtime
