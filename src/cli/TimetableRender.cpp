/*
 * Turns a timetable's cycle, or a chosen part of it, into one sound file and a report on Out. Each
 * slot sending in that span runs through the slot simulation, LinesOf keeps the moments its key
 * and PTT lines change, and these become sample positions on one timeline shared by the slots. The
 * collected changes then go to the WAV renderer in a single call, with the span to write. Refusals
 * and the size limit are checked before the first simulation, and a slot that fails ends the
 * command before the renderer is called.
 */
#include "cli/TimetableRender.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "cli/CyclePart.h"
#include "cli/DigitalBeacon.h"
#include "cli/SimulationRun.h"
#include "cli/TransmitStart.h"
#include "engine/TimeOps.h"
#include "hw/audio/AudioOutput.h"
#include "hw/audio/BeaconSignal.h"
#include "hw/audio/WavRenderer.h"
#include "settings/AudioConfig.h"
#include "settings/AudioShaping.h"
#include "timetable/SlotSimulation.h"

namespace vorel::cli {

namespace {

constexpr std::int64_t DayMs = 86'400'000;
constexpr std::int64_t BytesPerSample = 2;

// Brings a time before midnight or past the day's end back into the day: -5'000 becomes
// 86'395'000, which is 23:59:55. The second % is needed because the first keeps the minus sign.
std::string Clock(std::int64_t msOfDay) {
  return engine::FormatClockMs(static_cast<std::int32_t>((msOfDay % DayMs + DayMs) % DayMs));
}

std::string Megabytes(std::int64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f MB", static_cast<double>(bytes) / 1e6);
  return text;
}

// The lines of a slot as the simulated engine switches them, in ms into the cycle.
struct SlotLines {
  std::vector<std::pair<std::int64_t, hw::audio::LineChange>> Changes;  // ms, and the lines from then on
  bool Ended = false;
};

SlotLines LinesOf(const SentSlot& sent, const CyclePart& cycle, const timetable::SlotSimulation& how) {
  SlotLines lines;
  // Kept across events, since an event names one line while a change carries both: "ptt on" and
  // then "key on" give key off with PTT on, then both on.
  bool key = false;
  bool ptt = false;
  // The simulated clock starts the slot's lead before its instant.
  const std::int64_t clockStartMs = sent.StartMs - timetable::SlotLeadMs(*sent.Slot);
  lines.Ended = timetable::SimulateSlot(
      *sent.Slot, cycle.CycleStartMs + sent.StartMs, how, [&](const engine::SimEvent& e) {
        if (e.Text == "key on" || e.Text == "key off")
          key = e.Text == "key on";
        else if (e.Text == "ptt on" || e.Text == "ptt off")
          ptt = e.Text == "ptt on";
        else
          return;
        // With the instant at 60'000 and a lead of 2'000, an event 2'500 ms into the simulation
        // lands at 60'500. The sample stays 0 here; RenderTimetable sets it once the rate and the
        // origin are known.
        lines.Changes.push_back({clockStartMs + e.ElapsedMs, {0, key, ptt}});
      });
  return lines;
}

}  // namespace

int RenderTimetable(CommandContext& c, const ChosenTimetable& chosen, const std::string& path) {
  RefuseOneTextOptions(c, "render",
                       {"--later", "--qso", "--for", "--tz", "--step", "--states", "--jitter", "--seed"});
  if (NameRefusals(c, chosen.Check)) return ExitUsage;
  if (!AudioValuesAllowed(c)) return ExitUsage;
  const std::int32_t rate = RenderRateOf(c);
  timetable::SlotSimulation how{.Clock = SimulationClock(c)};
  how.Clock.ShowsUtc = true;  // the cycles are aligned to UTC midnight
  const timetable::Plan& plan = chosen.Plan;
  const CyclePart cycle = ChooseCyclePart(c, plan, how.Clock);
  // Ten minutes at 48000 Hz: 600'000 * 48000 / 1000 * 2 = 57'600'000 bytes, named as 58 MB. A size
  // equal to the limit still passes.
  const std::int64_t bytes = (cycle.ToMs - cycle.FromMs) * rate / 1000 * BytesPerSample;
  if (bytes > MaxCycleWavBytes) {
    c.Err << "vorel-cli: render of "
          << timetable::CycleTimeText(static_cast<std::int32_t>(cycle.FromMs / 1000)) << " to "
          << timetable::CycleTimeText(static_cast<std::int32_t>(cycle.ToMs / 1000)) << " of the cycle at "
          << rate << " Hz: a WAV file of " << Megabytes(bytes) << ", more than the 1 GiB ("
          << Megabytes(MaxCycleWavBytes)
          << ") render writes of a cycle; choose a part of it with --from and --to, or a lower --rate\n";
    return ExitUsage;
  }

  const settings::AudioConfig audio = settings::ReadAudioConfig(c.Side);
  std::vector<hw::audio::ShapedChanges> transmissions;
  // This includes slots that began before --from and are still sending there. The origin looks at
  // the first entry alone, so the list has to be in order of start.
  const std::vector<SentSlot> sent = SlotsSending(plan, cycle.FromMs, cycle.ToMs);
  // The file's timeline is made from the start of a slot already sending at --from, or from --from.
  const std::int64_t originMs = sent.empty() ? cycle.FromMs : std::min(cycle.FromMs, sent.front().StartMs);
  // Multiplies before dividing, or 10 ms at 44100 Hz would give 440 samples and not 441. What a
  // slot does in its lead can fall before the origin; it is moved to sample 0, so the line states
  // it sets are kept.
  const auto sampleOf = [&](std::int64_t cycleMs) {
    return std::max<std::int64_t>(0, (cycleMs - originMs) * rate / 1000);
  };
  for (const SentSlot& s : sent) {
    const timetable::PlannedSlot& slot = *s.Slot;
    const SlotLines lines = LinesOf(s, cycle, how);
    if (!lines.Ended) {
      c.Err << Overran(slot) << '\n';
      return ExitFailure;
    }
    hw::audio::ShapedChanges t{.Shape = hw::audio::ShapeFor(audio, slot.Settings)};
    if (slot.Settings.Digital) {
      // The beacon is built at the file's own rate and can fail for it, hence ExitUsage: another
      // --rate may do.
      hw::audio::BeaconSignal beacon = hw::audio::BuildBeaconSignal(*slot.Settings.Digital, audio, rate);
      if (!beacon.Signal) {
        c.Err << "vorel-cli: " << timetable::SlotName(chosen.Table, slot.Source) << " at --rate " << rate
              << ": " << beacon.Problem << '\n';
        return ExitUsage;
      }
      t.Shape.Digital = std::move(beacon.Signal);
    }
    // Taken by value, because lines is const and the sample is filled in here.
    for (auto [ms, change] : lines.Changes) {
      change.Sample = sampleOf(ms);
      t.Changes.push_back(change);
    }
    transmissions.push_back(std::move(t));
  }

  hw::audio::SignalSettings signal = hw::audio::SignalFor(audio, hw::audio::SignalMode::Qrss);
  signal.SampleRate = rate;
  // Where the file begins on that timeline: with --from at 60'000 and a slot under way since
  // 50'000, first is 480'000 at 48000 Hz, and the samples before it belong to the slot's earlier
  // part.
  const std::int64_t first = sampleOf(cycle.FromMs);
  const std::int64_t end = sampleOf(cycle.ToMs);
  if (const std::string error = hw::audio::RenderWav(path, signal, transmissions, first, end);
      !error.empty()) {
    c.Err << error << '\n';
    return ExitFailure;
  }
  c.Out << path << ": " << end - first << " samples at " << rate << " Hz, "
        << Clock(cycle.CycleStartMs + cycle.FromMs) << " to " << Clock(cycle.CycleStartMs + cycle.ToMs)
        << " UTC\n";
  for (const SentSlot& s : sent) {
    c.Out << "Slot=" << Clock(cycle.CycleStartMs + s.StartMs);
    // Counted from --from, the file's first sample, and not from the origin.
    if (s.StartMs >= cycle.FromMs)
      c.Out << " at sample " << (s.StartMs - cycle.FromMs) * rate / 1000;
    else
      c.Out << " under way at the start";
    c.Out << ": " << s.Slot->Source.Text << '\n';
  }
  for (const std::string& warning : chosen.Check.Warnings) c.Out << "Warning=" << warning << '\n';
  // The sound card's ramp and glide as each Morse slot's elements allow them.
  for (const timetable::PlannedSlot& slot : plan.Slots) {
    // The loop goes over the whole plan, so a notice can also concern a slot outside the chosen
    // part.
    if (slot.Settings.Digital) continue;
    for (const std::string& notice :
         settings::ShapingNotices(audio, settings::ShapingFor(audio, slot.Settings)))
      c.Out << "Warning=" << timetable::SlotName(chosen.Table, slot.Source) << ": " << notice << '\n';
  }
  return ExitOk;
}

}  // namespace vorel::cli
