/*
 * Predicts key and PTT changes by running a private engine copy ahead on a simulated clock. The
 * constructor seeds the clock, lines, ticking and deadline from the input; Step then serves one
 * tick or deadline at a time, and the run loops repeat it. The simulated lines log each switch,
 * which LookAhead folds into line states.
 */
#include "engine/LookAhead.h"

namespace vorel::engine {

namespace {

SimClockSetup CopiedClock(const LookAheadInput& in) {
  // No zone is set, so the offset from UTC stays fixed for the whole run.
  SimClockSetup clock;
  clock.StartMs = in.NowMs;
  clock.UtcStartMs = in.UtcMs;
  return clock;
}

}  // namespace

EngineCopy::EngineCopy(const LookAheadInput& in)
    : FStartMs(in.NowMs),
      FRun(in.Run),
      FState(in.State),
      FClock(CopiedClock(in)),
      FEngine(FRun, FState, FClock, FOutputs, FSpeaker, FHost, FHost) {
  FClock.SetTickBase(in.TickMs);
  FOutputs.Add(FLines);
  FEngine.CopyKeyingOf(in.Engine);
  static_cast<void>(FLines.SetKeyLine(in.Lines.Key));
  static_cast<void>(FLines.SetPttLine(in.Lines.Ptt));
  // Lines already on have just logged an event each; Events() skips these.
  FSeeded = FLog.Events().size();
  FHost.TicksWanted(in.Ticking);
  if (in.Deadline) FHost.WakeAt(*in.Deadline);
}

bool EngineCopy::Step(std::int64_t forMs) {
  if (FHost.Closed()) return false;
  const std::optional<SimStep> step = NextStep(FClock, FHost);
  // The clock stays at the last step served, so a later call with a larger forMs resumes there.
  if (!step || step->AtElapsedMs > forMs) return false;
  // Time moves first, so whatever the engine switches is logged at the step's own instant.
  FClock.Advance(step->AtElapsedMs - FClock.ElapsedMs());
  if (step->Deadline) {
    static_cast<void>(FHost.TakeWake());
    FEngine.DeadlineReached();
  } else {
    FEngine.KeyTimerTimer();
  }
  return true;
}

void EngineCopy::RunUntil(std::int64_t forMs) {
  while (Step(forMs)) {
  }
}

std::optional<std::int64_t> EngineCopy::RunThroughText(std::int64_t forMs) {
  std::optional<std::int64_t> began;
  if (FState.EngineState == EngineState::Transmitting) began = 0;
  while (Step(forMs)) {
    const bool sending = FState.EngineState == EngineState::Transmitting;
    if (sending && !began) began = FClock.ElapsedMs();
    // A text keyed from 1500 to 9000 returns 1500, but nothing if forMs is 8000.
    if (!sending && began) return began;
  }
  return std::nullopt;
}

std::span<const SimEvent> EngineCopy::Events() const {
  return std::span<const SimEvent>(FLog.Events()).subspan(FSeeded);
}

std::vector<LinesAhead> LookAhead(const LookAheadInput& in, std::int64_t forMs) {
  std::vector<LinesAhead> ahead;
  if (!in.Ticking && !in.Deadline) return ahead;
  EngineCopy copy(in);
  copy.RunUntil(forMs);
  LinesAhead now = in.Lines;
  for (const SimEvent& e : copy.Events()) {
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
