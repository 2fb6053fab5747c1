/*
 * Predicts line switchings by running a copy of the engine on a simulated clock and reading the
 * log of its simulated port. Run state, transmission state and keying settings are copied first,
 * so the live engine is not touched.
 */
#include "engine/LookAhead.h"

#include "engine/SimClock.h"
#include "engine/SimDevices.h"
#include "engine/SimEventLog.h"
#include "engine/SimHost.h"
#include "hw/OutputSet.h"

namespace vorel::engine {

std::vector<LinesAhead> LookAhead(const LookAheadInput& in, std::int64_t forMs) {
  std::vector<LinesAhead> ahead;
  // With neither ticks nor a deadline nothing would step the copy, so no change can come.
  if (!in.Ticking && !in.Deadline) return ahead;
  settings::RunState run = in.Run;
  TransmissionState state = in.State;
  settings::KeyerSettings user;  // the copy takes its own settings from the live engine, never from here
  SimClock clock(in.NowMs);
  // Deadlines are readings of the tick counter, so the copy must count from the live value.
  clock.SetTickBase(in.TickMs);
  SimEventLog log(clock);
  SimLines lines(log);
  SimSpeaker speaker(log, clock);
  hw::OutputSet outputs(speaker);
  outputs.Add(lines);
  SimHost host(user);
  KeyingEngine engine(run, state, clock, outputs, speaker, host, host);
  engine.CopyKeyingOf(in.Engine);
  static_cast<void>(lines.SetKeyLine(in.Lines.Key));
  static_cast<void>(lines.SetPttLine(in.Lines.Ptt));
  // Setting the present lines logs an event for each one that is on; those are skipped below,
  // being no change ahead.
  const std::size_t seeded = log.Events().size();
  host.TicksWanted(in.Ticking);
  if (in.Deadline) host.WakeAt(*in.Deadline);
  while (!host.Closed()) {
    const std::optional<SimStep> step = NextStep(clock, host);
    if (!step || step->AtElapsedMs > forMs) break;
    clock.Advance(step->AtElapsedMs - clock.ElapsedMs());
    if (step->Deadline) {
      // The wake is taken before the step, so that the next deadline, which the step may ask for,
      // stays armed.
      static_cast<void>(host.TakeWake());
      engine.DeadlineReached();
    } else {
      engine.KeyTimerTimer();
    }
  }
  LinesAhead now = in.Lines;
  const auto& events = log.Events();
  // Each event changes one line and keeps the other: key off and ptt off both at 300 ms give one
  // entry at 300 with both off.
  for (std::size_t i = seeded; i < events.size(); ++i) {
    const SimEvent& e = events[i];
    if (e.Text == "key on" || e.Text == "key off") now.Key = e.Text == "key on";
    else if (e.Text == "ptt on" || e.Text == "ptt off") now.Ptt = e.Text == "ptt on";
    else continue;
    now.AtMs = e.ElapsedMs;
    // Switchings of one step come at one instant: the last says how the lines stand.
    if (!ahead.empty() && ahead.back().AtMs == now.AtMs) ahead.back() = now;
    else ahead.push_back(now);
  }
  return ahead;
}

}  // namespace vorel::engine
