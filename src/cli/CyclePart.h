#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Command.h"
#include "engine/SimClock.h"
#include "timetable/TimetableChecks.h"
#include "timetable/TimetablePlan.h"

namespace vorel::cli {

// What simulate, render and preview show of a timetable: the cycle that
// holds --at (UTC), and of it the part --from .. --to (render and preview).
struct CyclePart {
  std::int64_t CycleStartMs = 0;  // the cycle's start, ms of the day in UTC
  std::int64_t FromMs = 0;        // into the cycle
  std::int64_t ToMs = 0;

  std::int64_t InstantMs(const timetable::PlannedSlot& slot) const { return CycleStartMs + slot.StartMs; }
};

// The part widened to the frames of frameMs, aligned to the clock, that
// hold it: from and to in ms from the cycle's start.
struct CycleSpan {
  std::int64_t FromMs = 0;
  std::int64_t ToMs = 0;
};
CycleSpan FramesHolding(const CyclePart& part, std::int64_t frameMs);

// A slot as sent in one cycle or another: its start in ms from the start of
// the cycle shown, negative in a cycle before it, past its length in one after.
struct SentSlot {
  const timetable::PlannedSlot* Slot = nullptr;
  std::int64_t StartMs = 0;
  std::int64_t EndMs() const { return StartMs + Slot->EndMs - Slot->StartMs; }
};
// Every slot of whichever cycle that sends within fromMs .. toMs (from the
// start of the cycle shown), in the order of their starts: a slot of the
// cycle before may still be sending at its start.
std::vector<SentSlot> SlotsSending(const timetable::Plan& plan, std::int64_t fromMs, std::int64_t toMs);

// --from and --to.
std::vector<CommandOption> CyclePartOptions();

// The cycle of clock.StartMs (--at), the whole of it unless --from or --to
// are given. Throws UsageError for a value that is no MM:SS within the
// cycle, or a --to not after --from.
CyclePart ChooseCyclePart(const CommandContext& c, const timetable::Plan& plan,
                          const engine::SimClockSetup& clock);

// --from or --to given to a command without a timetable: a UsageError.
void RefuseCyclePartOptions(const CommandContext& c, std::string_view command);

// Each option of one text given to a command that shows a cycle is refused
// with a UsageError naming it.
void RefuseOneTextOptions(const CommandContext& c, std::string_view command,
                          std::initializer_list<std::string_view> options);

// Each refusal of the checks on Err; true when there is one, and nothing of
// the timetable is to be shown.
bool NameRefusals(CommandContext& c, const timetable::TimetableCheck& check);

// The message of a slot that had not ended on the simulated clock a minute
// past its planned length.
std::string Overran(const timetable::PlannedSlot& slot);

}  // namespace vorel::cli
