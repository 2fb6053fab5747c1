/*
 * Works out which stretch of a timetable's cycle a command shows and which slots are sent in it.
 * ChooseCyclePart finds the cycle that holds the clock's start and reads --from and --to against
 * its length; FramesHolding widens that part to whole frames, and SlotsSending lays the plan over
 * neighbouring cycles to collect what overlaps a span. Times count in ms from the start of the
 * cycle shown, while CycleStartMs itself counts from the start of the day.
 */
#include "cli/CyclePart.h"

#include <optional>
#include <string>

#include "timetable/TimetableReader.h"

namespace vorel::cli {

namespace {

std::int64_t CycleTimeMs(const CommandContext& c, std::string_view option, std::int64_t fallbackMs,
                         std::int64_t cycleMs) {
  const std::optional<std::string> value = c.Args.Value(option);
  if (!value) return fallbackMs;
  // A day's end is no start a slot= line could write, but a part may end there.
  const std::string end = timetable::CycleTimeText(static_cast<std::int32_t>(cycleMs / 1000));
  if (*value == end) return cycleMs;
  const std::optional<std::int32_t> seconds = timetable::CycleTime(*value);
  if (!seconds || std::int64_t{*seconds} * 1000 > cycleMs)
    throw UsageError(std::string(option) + " takes MM:SS into the cycle, from 00:00 to " + end + ", not '" +
                     *value + "'");
  return std::int64_t{*seconds} * 1000;
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  // Division in C++ drops towards zero, which would put -1 ms into cycle 0; the correction gives
  // -1 for it. The divisor must be positive.
  return a / b - (a % b != 0 && a < 0 ? 1 : 0);
}

}  // namespace

CycleSpan FramesHolding(const CyclePart& part, std::int64_t frameMs) {
  const std::int64_t from = part.CycleStartMs + part.FromMs;
  const std::int64_t to = part.CycleStartMs + part.ToMs;
  // Frames are aligned to the day, so rounding is done on ms of the day and the cycle's start
  // taken off again. The end is rounded up by flooring its negative: with frames of 600000 ms and
  // a cycle starting at 1800000, a part from 60000 to 660000 becomes 0 to 1200000.
  return {.FromMs = FloorDiv(from, frameMs) * frameMs - part.CycleStartMs,
          .ToMs = -FloorDiv(-to, frameMs) * frameMs - part.CycleStartMs};
}

std::vector<SentSlot> SlotsSending(const timetable::Plan& plan, std::int64_t fromMs, std::int64_t toMs) {
  std::vector<SentSlot> sent;
  const std::int64_t cycleMs = plan.CycleMs();
  // A slot may run on into the next cycle, so the cycle before the first one reached is looked at too.
  for (std::int64_t k = FloorDiv(fromMs, cycleMs) - 1; k * cycleMs < toMs; ++k) {
    for (const timetable::PlannedSlot& slot : plan.Slots) {
      // The entry points into plan.Slots, so the plan must outlive the result. Entries follow the
      // plan's order within each cycle, so ascending starts rest on the plan being sorted.
      const SentSlot s{.Slot = &slot, .StartMs = k * cycleMs + slot.StartMs};
      // Touching is not overlapping: a slot that ends at fromMs or starts at toMs is left out.
      if (s.StartMs < toMs && s.EndMs() > fromMs) sent.push_back(s);
    }
  }
  return sent;
}

std::vector<CommandOption> CyclePartOptions() {
  return {{"--from", "MM:SS", "with a timetable: begin this far into the cycle (default 00:00)"},
          {"--to", "MM:SS", "with a timetable: end this far into the cycle (default: the cycle's end)"}};
}

CyclePart ChooseCyclePart(const CommandContext& c, const timetable::Plan& plan,
                          const engine::SimClockSetup& clock) {
  const std::int64_t cycleMs = plan.CycleMs();  // whole minutes: the checks refuse any other cycle
  // The integer division drops the time already gone in the cycle: 12:34 with a 10 minute cycle
  // gives 12:30.
  CyclePart part{.CycleStartMs = clock.StartMs / cycleMs * cycleMs,
                 .FromMs = CycleTimeMs(c, "--from", 0, cycleMs),
                 .ToMs = CycleTimeMs(c, "--to", cycleMs, cycleMs)};
  // An empty part is refused as well, so --from at the cycle's end always fails here.
  if (part.ToMs <= part.FromMs)
    throw UsageError("--to " + timetable::CycleTimeText(static_cast<std::int32_t>(part.ToMs / 1000)) +
                     " is not after --from " +
                     timetable::CycleTimeText(static_cast<std::int32_t>(part.FromMs / 1000)));
  return part;
}

void RefuseCyclePartOptions(const CommandContext& c, std::string_view command) {
  for (std::string_view option : {"--from", "--to"}) {
    if (c.Args.Has(option))
      throw UsageError(std::string(command) + " " + std::string(option) +
                       " is for a timetable's cycle (--timetable, or [timetable] enabled=1)");
  }
}

void RefuseOneTextOptions(const CommandContext& c, std::string_view command,
                          std::initializer_list<std::string_view> options) {
  for (std::string_view option : options) {
    if (c.Args.Has(option))
      throw UsageError(std::string(command) + " " + std::string(option) +
                       " is for one text: a timetable's slots start at their instants in one cycle of UTC");
  }
}

bool NameRefusals(CommandContext& c, const timetable::TimetableCheck& check) {
  for (const std::string& refusal : check.Refusals) c.Err << "vorel-cli: " << refusal << '\n';
  return !check.Refusals.empty();
}

std::string Overran(const timetable::PlannedSlot& slot) {
  // Whole seconds, the rest dropped: a planned 61500 ms is named as 61 s.
  return "vorel-cli: " + slot.Source.Text + " did not end in the " +
         std::to_string((slot.EndMs - slot.StartMs) / 1000) + " s planned for it";
}

}  // namespace vorel::cli
