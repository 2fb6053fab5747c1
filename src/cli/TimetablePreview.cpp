#include "cli/TimetablePreview.h"

#include <optional>
#include <utility>
#include <vector>

#include "cli/CyclePart.h"
#include "cli/SimulationRun.h"
#include "cli/TransmitStart.h"
#include "engine/TimeOps.h"
#include "preview/PreviewPicture.h"
#include "preview/PreviewPlan.h"
#include "timetable/SlotSimulation.h"
#include "timetable/TimetableRunner.h"

namespace vorel::cli {

namespace {

// A picture of more frames than this is no picture: the rest are counted.
constexpr int MaxFrames = 1000;

std::string HourMinute(std::int64_t msOfDay) {
  const std::string clock = engine::FormatClockMs(static_cast<std::int32_t>(msOfDay % 86'400'000));
  return clock.substr(0, 5);
}

// A slot sent from instantMs (ms of the day, before or past it for the
// cycles beside the day's) as the picture draws it; nothing when it had not
// ended a minute past its planned length.
std::optional<preview::CycleSlot> DrawnSlot(const CommandContext& c, const timetable::PlannedSlot& slot,
                                            std::int64_t instantMs, const timetable::SlotSimulation& how,
                                            std::int32_t frameMinutes) {
  std::vector<engine::SimEvent> events;
  if (!timetable::SimulateSlot(slot, instantMs, how,
                               [&events](const engine::SimEvent& e) { events.push_back(e); }))
    return std::nullopt;
  // On the picture's timeline: the slot's simulated clock started its lead before the instant.
  const std::int64_t leadMs = timetable::SlotLeadMs(slot);
  const preview::PreviewOptions own = preview::OptionsFor(slot.Settings, c.Side, frameMinutes, std::nullopt);
  preview::Traces traces =
      preview::TracesFor(slot.Settings, events, static_cast<std::int32_t>(instantMs - leadMs),
                         leadMs + slot.EndMs - slot.StartMs, preview::ModeOf(slot.Settings));
  const preview::TraceTones tones = preview::TraceTones::Of(own, traces.TwoLines);
  return preview::CycleSlot{.Carrier = std::move(traces),
                            .Tones = tones,
                            .Label = timetable::SlotLabel(slot),
                            .InstantMs = instantMs};
}

}  // namespace

int PreviewTimetable(CommandContext& c, const ChosenTimetable& chosen, const std::string& png,
                     std::int32_t frameMinutes, int widthPx) {
  RefuseOneTextOptions(c, "preview",
                       {"--later", "--qso", "--for", "--tz", "--step", "--states", "--jitter", "--seed"});
  if (NameRefusals(c, chosen.Check)) return ExitUsage;
  if (!AudioValuesAllowed(c)) return ExitUsage;  // the picture is of the sound card's frequencies
  timetable::SlotSimulation how{.Clock = SimulationClock(c)};
  how.Clock.ShowsUtc = true;  // the cycles are aligned to UTC midnight
  const timetable::Plan& plan = chosen.Plan;
  const CyclePart cycle = ChooseCyclePart(c, plan, how.Clock);

  // A grabber's frames show whatever is on the air in them: a frame that
  // begins before --from, or outside the cycle, shows the slots sending
  // there too, of this cycle or another.
  const CycleSpan shown = FramesHolding(cycle, std::int64_t{frameMinutes} * 60'000);
  std::vector<preview::CycleSlot> slots;
  for (const SentSlot& sent : SlotsSending(plan, shown.FromMs, shown.ToMs)) {
    std::optional<preview::CycleSlot> drawn =
        DrawnSlot(c, *sent.Slot, cycle.CycleStartMs + sent.StartMs, how, frameMinutes);
    if (!drawn) {
      c.Err << Overran(*sent.Slot) << '\n';
      return ExitFailure;
    }
    slots.push_back(std::move(*drawn));
  }

  preview::PreviewOptions options = preview::OptionsFor(c.Settings, c.Side, frameMinutes, std::nullopt);
  options.WidthPx = widthPx;
  options.MaxFrames = MaxFrames;
  options.Title = "Timetable " + chosen.Table.Source + ", the " + std::to_string(plan.CycleMinutes) +
                  "-minute cycle " + HourMinute(cycle.CycleStartMs + cycle.FromMs) + " to " +
                  HourMinute(cycle.CycleStartMs + cycle.ToMs) + " UTC, " + std::to_string(frameMinutes) +
                  "-minute frames";
  options.Warnings = chosen.Check.Warnings;
  const preview::Raster picture =
      preview::DrawCycle(slots, options, cycle.CycleStartMs + shown.FromMs, cycle.CycleStartMs + shown.ToMs);
  if (const std::string error = preview::WritePng(picture, png); !error.empty()) {
    c.Err << "vorel-cli: " << error << '\n';
    return ExitFailure;
  }
  for (const std::string& warning : options.Warnings) c.Out << "Warning=" << warning << '\n';
  return ExitOk;
}

}  // namespace vorel::cli
