#include "timetable/TimetableRunner.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "core/TextConv.h"
#include "digital/DigitalMode.h"

namespace vorel::timetable {

namespace {

constexpr std::int64_t DayMs = core::DayMs;

std::int64_t UtcMsOfDay(std::int64_t utcMs) { return ((utcMs % DayMs) + DayMs) % DayMs; }

// The second of the day a time on the clock's face falls in: what a Morse slot's StartTime holds.
std::int64_t FaceSecond(std::int64_t faceMs) { return UtcMsOfDay(faceMs) / 1000; }

// "3", "1.5", "0.25": seconds of a dot length as a label shows them.
std::string SecondsText(std::int32_t ms) {
  std::string text = std::to_string(ms / 1000);
  if (const std::int32_t rest = ms % 1000; rest != 0) {
    std::string fraction = std::to_string(rest);
    fraction.insert(0, 3 - fraction.size(), '0');
    while (fraction.back() == '0') fraction.pop_back();
    text += "." + fraction;
  }
  return text;
}

}  // namespace

std::string SlotLabel(const PlannedSlot& slot) {
  if (slot.Settings.Digital) return digital::ModeName(slot.Settings.Digital->Mode);
  const char* mode = "QRSS";
  switch (slot.Source.Mode) {
    case SlotMode::Qrss: mode = "QRSS"; break;
    case SlotMode::Dfcw: mode = "DFCW"; break;
    case SlotMode::Fskcw: mode = "FSKCW"; break;
    case SlotMode::Digital: break;  // its settings hold the mode
  }
  return mode + SecondsText(slot.Settings.DotLengthMs);
}

std::string SlotAtText(const SlotView& slot) {
  return slot.Label + " at " + core::FormatTimeOfDayMs(UtcMsOfDay(slot.UtcMs)) + " UTC";
}

std::string NextSlotText(const SlotView& next) { return "next: " + SlotAtText(next); }

bool AwaitsSlotInstant(engine::EngineState state) {
  return state == engine::EngineState::Idle || state == engine::EngineState::WaitStartTime ||
         state == engine::EngineState::DigitalWait;
}

TimetableRunner::TimetableRunner(ISlotHost& host, Plan plan) : FHost(host), FPlan(std::move(plan)) {}

SlotView TimetableRunner::ViewOf(const SlotInstant& at) const {
  return {.Index = at.Index, .UtcMs = at.UtcMs, .Label = SlotLabel(FPlan.Slots[at.Index])};
}

std::optional<SlotView> TimetableRunner::SlotAfter(std::int64_t utcMs) const {
  const std::optional<SlotInstant> next = NextSlotStart(FPlan, utcMs + 1);
  if (!next) return std::nullopt;
  return ViewOf(*next);
}

std::int64_t TimetableRunner::Step() {
  const std::int64_t now = FHost.UtcNowMs();
  if (!FCurrent) return SetUpNext(now);
  if (FSending) return IdleCheckMs;
  if (now < FCurrent->UtcMs) return std::clamp<std::int64_t>(FCurrent->UtcMs - now, 1, IdleCheckMs);
  // Its instant has come: from here a step of the clock never takes it again.
  if (FHost.SlotUnderWay()) {
    FSending = true;
    return IdleCheckMs;
  }
  if (now < FCurrent->UtcMs + OnTimeMs) return OnTimeMs / 10;
  // An engine still waiting waits for another day's instant (a step, or a
  // stall, it did not see on its face): never sent off it.
  const SlotView slot = *FCurrent;
  FHost.CancelSlot();
  FCurrent.reset();
  Skip(slot, "the clock passed its instant before it began");
  return SetUpNext(now);
}

std::int64_t TimetableRunner::SetUpNext(std::int64_t nowUtcMs) {
  for (;;) {
    std::optional<SlotInstant> next = NextSlotStart(FPlan, nowUtcMs);
    // Within its lead the instant just sent or let pass is not taken again;
    // a clock stepped back further brings it round once more.
    if (next && FDoneUtcMs && next->UtcMs == *FDoneUtcMs && nowUtcMs >= *FDoneUtcMs - LeadMs)
      next = NextSlotStart(FPlan, *FDoneUtcMs + 1);
    if (!next) {
      FNext.reset();
      return IdleCheckMs;
    }
    const SlotView slot = ViewOf(*next);
    const std::int64_t aheadMs = slot.UtcMs - nowUtcMs;
    if (aheadMs > LeadMs) {
      FNext = slot;
      return std::min(IdleCheckMs, aheadMs - LeadMs);
    }
    if (aheadMs < LatestSetUpMs) {
      Skip(slot, "too late to set up, " + TenthsText(aheadMs) + " before its instant");
      continue;
    }
    SetUp(slot, nowUtcMs);
    if (!FCurrent) continue;
    // Opening the outputs again may take seconds (a sound card, a rig).
    nowUtcMs = FHost.UtcNowMs();
    if (nowUtcMs <= slot.UtcMs - LatestSetUpMs) return std::clamp<std::int64_t>(slot.UtcMs - nowUtcMs, 1, IdleCheckMs);
    FHost.CancelSlot();
    FCurrent.reset();
    Skip(slot, "set up too late, " + TenthsText(slot.UtcMs - nowUtcMs) + " before its instant");
  }
}

void TimetableRunner::SetUp(const SlotView& slot, std::int64_t nowUtcMs) {
  const std::int64_t faceMs = FHost.TimeOfDayMs() + (slot.UtcMs - nowUtcMs);
  FCurrentFaceSecond = FaceSecond(faceMs);
  std::string why;
  if (!FHost.StartSlot(SettingsAt(FPlan.Slots[slot.Index], faceMs), why)) {
    Skip(slot, why.empty() ? "the transmitter could not be set up" : why);
    return;
  }
  FCurrent = slot;
  FSending = false;
  FNext = SlotAfter(slot.UtcMs);
  FLastSkip.clear();
}

void TimetableRunner::Skip(const SlotView& slot, std::string why) {
  FDoneUtcMs = slot.UtcMs;
  FLastSkipMessage = SlotAtText(slot) + " let pass: " + why;
  FLastSkip = std::move(why);
  ++FSkips;
}

void TimetableRunner::SlotEnded() {
  if (!FCurrent) return;  // a lost line ends it, and its end is told after that
  FDoneUtcMs = FCurrent->UtcMs;
  FCurrent.reset();
  FSending = false;
}

void TimetableRunner::ClockStepped() {
  if (!FCurrent || FSending) return;  // between slots the next look takes the clock as it reads
  const std::int64_t now = FHost.UtcNowMs();
  const SlotView slot = *FCurrent;
  if (FHost.SlotUnderWay() && std::llabs(now - slot.UtcMs) < OnTimeMs) {
    // Begun at the step itself, on its instant (the UTC offset changed there).
    FSending = true;
    return;
  }
  const bool morse = !FPlan.Slots[slot.Index].Settings.Digital;
  const std::optional<SlotInstant> first = NextSlotStart(FPlan, now);
  if (!FHost.SlotUnderWay() && first && first->UtcMs == slot.UtcMs) {
    // Still the next slot on the clock: a Morse engine still waits for the
    // same second on its face; a digital one aims at its boundary again
    // itself while it has the lead for it.
    const bool sameFace = FaceSecond(FHost.TimeOfDayMs() + (slot.UtcMs - now)) == FCurrentFaceSecond;
    if (morse ? sameFace : now <= slot.UtcMs - LatestSetUpMs) return;
  }
  // Waiting for another instant, or thrown past its own before its first edge: taken again on the new clock.
  FHost.CancelSlot();
  FCurrent.reset();
  if (morse && now >= slot.UtcMs && now - slot.UtcMs < SameSecondMs) {
    SetUp(slot, now);  // a failure is let pass there
  } else if (now >= slot.UtcMs - LatestSetUpMs) {
    Skip(slot, now < slot.UtcMs ? "the clock stepped to " + TenthsText(slot.UtcMs - now) + " before its instant"
                                : "the clock stepped past its instant");
  }
  if (!FCurrent) static_cast<void>(SetUpNext(now));
}

void TimetableRunner::TakePlan(Plan plan) {
  if (FCurrent && !FSending) {
    if (FHost.SlotUnderWay()) {
      FSending = true;  // it ends first
    } else {
      FHost.CancelSlot();
      FCurrent.reset();
    }
  }
  FPlan = std::move(plan);
  FNext = FCurrent ? SlotAfter(FCurrent->UtcMs) : std::nullopt;
}

std::optional<SlotView> TimetableRunner::Current() const { return FCurrent; }

std::optional<SlotView> TimetableRunner::Next() const { return FNext; }

}  // namespace vorel::timetable
