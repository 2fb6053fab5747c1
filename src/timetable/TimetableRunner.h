#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/TransmissionState.h"
#include "settings/KeyerSettings.h"
#include "timetable/TimetablePlan.h"

namespace vorel::timetable {

// What a timetable runs on: the live transmitter, or an engine on the
// simulated clock. One slot at a time: the engine is set up for a slot a
// few seconds before its instant and left idle, lines down, between slots.
class ISlotHost {
 public:
  virtual ~ISlotHost() = default;
  // UTC in ms since 1970-01-01, and the clock's face (local or UTC) in ms
  // since midnight, read together: a Morse slot's StartTime is on the face.
  virtual std::int64_t UtcNowMs() = 0;
  virtual std::int32_t TimeOfDayMs() = 0;
  // Sets the engine up for one slot (its settings, then a transmit start:
  // a Morse slot waits for its StartTime, a digital one for its period).
  // False, with why, when it cannot be sent (a lost port not back).
  virtual bool StartSlot(const settings::KeyerSettings& settings, std::string& why) = 0;
  // Whatever the engine waits for is dropped, everything off (a plan or a
  // clock that changed between slots).
  virtual void CancelSlot() = 0;
  // The engine has left its wait for the slot's instant: it begins the
  // slot at its next tick or already keys it.
  virtual bool SlotUnderWay() = 0;
};

// A slot as a view names it.
struct SlotView {
  std::size_t Index = 0;     // in Plan::Slots
  std::int64_t UtcMs = 0;    // its instant
  std::string Label{};       // "QRSS3", "FST4W-300"
  friend bool operator==(const SlotView&, const SlotView&) = default;
};

// Runs a plan endlessly on a host: each slot set up LeadMs before its
// instant, on the UTC clock as it reads then, so a clock step or a change of
// the UTC offset moves the next slot, never the one sending.
class TimetableRunner {
 public:
  // A slot is set up this long before its instant (a digital one's engine
  // needs 2 s before its boundary; a Morse one waits for its second).
  static constexpr std::int64_t LeadMs = 3'000;
  // Set up later than this before its instant, a slot is let pass: its
  // first edge would not be on its instant.
  static constexpr std::int64_t LatestSetUpMs = 1'500;
  // Between slots the runner looks at the clock at least this often.
  static constexpr std::int64_t IdleCheckMs = 1'000;

  TimetableRunner(ISlotHost& host, Plan plan);

  // Runs whenever the host wakes it (and once to begin): sets the next slot
  // up once its lead has come. The ms until it wants to run again.
  std::int64_t Step();
  // The engine has ended the slot's transmission, or dropped it (a lost
  // line, an interruption): the next slot comes from the clock as it reads now.
  void SlotEnded();
  // The clock stepped: a slot set up but not yet sending is taken again.
  void ClockStepped();
  // A changed timetable (a reload): from the next slot on; a slot sending
  // ends first.
  void TakePlan(Plan plan);

  // The slot set up or sending; nothing between slots.
  std::optional<SlotView> Current() const;
  // The one after it (or the next while none is set up).
  std::optional<SlotView> Next() const;
  // Why the last slot was not sent ("COM1 lost ...", "set up too late"); empty when it was.
  const std::string& LastSkip() const { return FLastSkip; }
  // The slots let pass so far, and the last one named with its reason:
  // "QRSS3 at 14:00:00 UTC let pass: COM1: ...".
  std::uint64_t SkipCount() const { return FSkips; }
  const std::string& LastSkipMessage() const { return FLastSkipMessage; }
  const Plan& CurrentPlan() const { return FPlan; }

  // A slot whose engine began within this of its instant began on it.
  static constexpr std::int64_t OnTimeMs = 1'000;
  // A Morse slot a step stopped at its instant is set up again up to this
  // long after it: the engine still finds the instant's second on its next tick.
  static constexpr std::int64_t SameSecondMs = 500;

 private:
  SlotView ViewOf(const SlotInstant& at) const;
  std::optional<SlotView> SlotAfter(std::int64_t utcMs) const;
  // From the clock as it reads now: the next slot awaited, set up once its
  // lead has come, let pass when that is too late. The ms until the next look.
  std::int64_t SetUpNext(std::int64_t nowUtcMs);
  // One slot set up at its instant, on the face the clock shows now.
  void SetUp(const SlotView& slot, std::int64_t nowUtcMs);
  void Skip(const SlotView& slot, std::string why);

  ISlotHost& FHost;
  Plan FPlan;
  std::optional<SlotView> FCurrent;
  bool FSending = false;  // the current slot began on its instant
  std::int64_t FCurrentFaceSecond = 0;  // its instant's second on the clock's face as it was set up
  std::optional<SlotView> FNext;
  // The instant of the slot last sent or let pass.
  std::optional<std::int64_t> FDoneUtcMs;
  std::string FLastSkip;
  std::string FLastSkipMessage;
  std::uint64_t FSkips = 0;
};

// "QRSS3", "DFCW10", "FSKCW1.5", "WSPR-2", "FST4W-300".
std::string SlotLabel(const PlannedSlot& slot);
// "next: FST4W-300 at 14:10:00 UTC"
std::string NextSlotText(const SlotView& next);
// "FST4W-300 at 14:10:00 UTC"
std::string SlotAtText(const SlotView& slot);
// The states in which an engine set up for a slot still waits for its
// instant; in every other it begins the slot at its next tick or keys it.
bool AwaitsSlotInstant(engine::EngineState state);

}  // namespace vorel::timetable
