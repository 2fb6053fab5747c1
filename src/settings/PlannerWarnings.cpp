#include "settings/PlannerWarnings.h"

#include "core/TextConv.h"
#include "core/Timing.h"
#include "settings/Cycle.h"

namespace vorel::settings {

namespace {

constexpr std::int32_t DaySeconds = 86'400;

std::string FrameName(std::int32_t frameMinutes) { return std::to_string(frameMinutes) + "-minute frame"; }

// "HH:MM:SS" of a time of day in seconds.
std::string ClockText(std::int64_t seconds) {
  return core::FormatTimeOfDayMs((seconds % DaySeconds) * 1000);
}

// Milliseconds the start identification is begun ahead of a synchronisation
// instant, as the engine leads it: its duration plus 5, times 1.2, or 2 s.
std::int64_t IdLeadMs(const KeyerSettings& s) {
  if (!s.StartId.Enabled) return 2000;
  return (std::int64_t{core::TextDuration(s.StartId.Text.View(), 0, 0, s.StartId.Wpm, s.Timing())} + 5) * 1200;
}

}  // namespace

std::int32_t RepeatCycleMinutes(const KeyerSettings& s) {
  const std::int32_t repeatMinutes = s.RepeatInterval != 0 ? s.RepeatInterval : CycleSeconds(s) / 60 + 1;
  const std::int32_t sync = SyncPeriodMinutes(s.SyncPeriod);
  return sync == 0 ? repeatMinutes : (repeatMinutes / sync + 1) * sync;
}

std::vector<std::string> PlannerWarnings(const KeyerSettings& s, std::int32_t frameMinutes,
                                         std::optional<std::int32_t> startSeconds) {
  std::vector<std::string> warnings;
  if (frameMinutes <= 0) return warnings;
  const std::int32_t frameSeconds = frameMinutes * 60;
  const std::int32_t textSeconds =
      core::TextDuration(s.SelectedTextRef().View(), s.DotLengthMs, s.KeyGapMs, 0, s.Timing());
  if (textSeconds > frameSeconds) {
    warnings.push_back("the text takes " + core::FormatDuration(textSeconds) + ": it crosses a " +
                       FrameName(frameMinutes));
  }

  // A cycle that divides the frame stacks as well: the copies sit at the same
  // places in every frame.
  if (s.RepeatCount != 1) {
    const std::int32_t cycle = RepeatCycleMinutes(s);
    if (cycle > 0 && cycle % frameMinutes != 0 && frameMinutes % cycle != 0) {
      warnings.push_back("the repeats do not stack: a cycle of " + std::to_string(cycle) +
                         " min. is not a whole number of " + FrameName(frameMinutes) + "s");
    }
  }

  const std::int32_t sync = SyncPeriodMinutes(s.SyncPeriod);
  if (sync != 0 && sync % frameMinutes != 0) {
    if (!startSeconds) {
      warnings.push_back("the start is not aligned to a frame: synchronisation every " + std::to_string(sync) +
                         " min. can start the text inside a " + FrameName(frameMinutes));
    } else {
      // The first instant that still leaves the identification's lead before it.
      const std::int64_t syncMs = std::int64_t{sync} * 60'000;
      const std::int64_t earliestMs = std::int64_t{*startSeconds} * 1000 + IdLeadMs(s);
      const std::int64_t instantMs = (earliestMs / syncMs + 1) * syncMs;
      if (instantMs % (std::int64_t{frameSeconds} * 1000) != 0) {
        warnings.push_back("the start is not aligned to a frame: the text starts at " +
                           ClockText(instantMs / 1000) + ", inside a " + FrameName(frameMinutes));
      }
    }
  } else if (sync == 0 && startSeconds && *startSeconds % frameSeconds != 0) {
    warnings.push_back("the start is not aligned to a frame: the transmission starts at " +
                       ClockText(*startSeconds) + ", inside a " + FrameName(frameMinutes));
  }
  return warnings;
}

}  // namespace vorel::settings
