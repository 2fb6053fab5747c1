#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "runtime/IRuntimeEvents.h"
#include "runtime/IRuntimeFactory.h"
#include "runtime/TransmitterRuntime.h"
#include "timetable/TimetableRunner.h"

namespace vorel::runtime {

// What a view of a timetable hears beside the runtime's own events.
class ITimetableEvents {
 public:
  virtual ~ITimetableEvents() = default;
  // The slot set up or sending, or the next one, changed ("next: ..." to show).
  virtual void SlotsChanged(const std::optional<timetable::SlotView>& current,
                            const std::optional<timetable::SlotView>& next) = 0;
  // A slot was let pass: why (its name and the reason).
  virtual void SlotSkipped(std::string_view message) = 0;
};

// A timetable run on a transmitter runtime, from the showing thread. It
// stands between the runtime and its view: it sets itself as the runtime's
// events and hands every event on to the view, except a slot's
// TransmissionEnded (the beacon goes on at the next slot; the view hears
// TransmissionEnded only once Stop has been called). Between slots its own
// timer (factory.NewTimer(), on this thread) looks at the clock.
class TimetableDriver final : public IRuntimeEvents {
 public:
  TimetableDriver(TransmitterRuntime& runtime, IRuntimeFactory& factory, timetable::Plan plan,
                  IRuntimeEvents& view, ITimetableEvents& slotEvents);
  ~TimetableDriver() override;  // the runtime's events back to the view
  TimetableDriver(const TimetableDriver&) = delete;
  TimetableDriver& operator=(const TimetableDriver&) = delete;

  // The first slot is planned; the engine waits idle until its lead. The
  // outputs are those the runtime holds (OpenPort before Start, as for any
  // run); they are opened again for a slot after a lost line (the same
  // port), after a reload that asks for it, and for a slot whose settings
  // name another port (a reload's).
  void Start();
  // A reload: the plan (and, with reopen, the outputs opened again after
  // atSlot put the new vorel.ini in place) from the next slot on.
  void TakePlan(timetable::Plan plan, bool reopen, std::function<void()> atSlot);
  // Cancel: the slot under way ends, no further slot is set up. It stops
  // by itself once the keying has stopped on a failure (the runtime's
  // KeyingStopped), at the next slot.
  void Stop();

  std::optional<timetable::SlotView> Current() const;
  std::optional<timetable::SlotView> Next() const;

  // IRuntimeEvents, handed on to the view. A LinesLost that does not wait
  // for the lines ends only the slot: the view shows it, the run goes on.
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
  void StateWorked() override;
  void SettingsTaken(const settings::KeyerSettings& settings) override;
  void DigitalStarted(std::string_view what) override;
  void DigitalEnded() override;
  void CaptionClockTick() override;
  void StepEnded() override;
  void KeyingInterrupted(std::string_view message) override;

  // Between slots the view's status line says what is awaited.
  static constexpr std::string_view WaitingText = "waiting for the next slot, ";

 private:
  // The runner's host: the runtime, its port opened again after a loss or a reload.
  class SlotHost final : public timetable::ISlotHost {
   public:
    explicit SlotHost(TimetableDriver& driver) : FDriver(driver) {}
    std::int64_t UtcNowMs() override { return FDriver.FRuntime.UtcNowMs(); }
    std::int32_t TimeOfDayMs() override { return FDriver.FRuntime.TimeOfDayMs(); }
    bool StartSlot(const settings::KeyerSettings& settings, std::string& why) override;
    void CancelSlot() override;
    bool SlotUnderWay() override;

   private:
    TimetableDriver& FDriver;
  };

  // A look at the clock: the runner's step, the timer armed from its
  // answer, the view told what changed.
  void Look();
  void Arm(std::int64_t ms);
  void TellSlots();
  // A step of the clock seen by the engine, handed to the runner once the
  // step that saw it has ended (so the state shows what the step did).
  void TakeClockStep();

  TransmitterRuntime& FRuntime;
  IRuntimeFactory& FFactory;
  IRuntimeEvents& FView;
  ITimetableEvents& FSlots;
  SlotHost FHost{*this};
  timetable::TimetableRunner FRunner;
  std::unique_ptr<IRuntimeTimer> FTimer;
  bool FRunning = false;
  bool FEndTold = false;        // the view heard TransmissionEnded after Stop
  bool FLinesLost = false;      // the port is opened again before the next slot
  bool FReopen = false;         // a reload asked for the outputs opened again
  std::function<void()> FAtSlot;  // a reload's vorel.ini put in place at the next slot
  bool FClockStepped = false;
  bool FKeyingStopped = false;  // the keying thread's loop has ended on a failure
  bool FInRunner = false;       // an end told while the runner sets a slot up waits for it
  bool FEndedMeanwhile = false;
  std::uint64_t FSkipsTold = 0;
  std::optional<timetable::SlotView> FCurrentTold;
  std::optional<timetable::SlotView> FNextTold;
  bool FToldOnce = false;
};

}  // namespace vorel::runtime
