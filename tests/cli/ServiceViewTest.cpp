// What `run` tells the status file and the transmission log about a
// transmission, on the runtime and a simulated clock: the states, the next
// start and the time left, every start and end of a text, identifications.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sstream>

#include "cli/EdgeMeter.h"
#include "cli/MeasuredFactory.h"
#include "cli/RunningPlan.h"
#include "cli/ServiceView.h"
#include "core/Ticks.h"
#include "engine/ServedInstant.h"
#include "hw/ClockHealth.h"
#include "hw/IPlannedOutput.h"
#include "runtime/TransmitterRuntime.h"
#include "service/RunReport.h"
#include "settings/SideConfig.h"
#include "support/DigitalSettings.h"
#include "support/ReadFile.h"
#include "support/Recorders.h"
#include "support/TempDir.h"
#include "timetable/TimetablePlan.h"
#include "timetable/TimetableReader.h"
#include "timetable/TimetableRunner.h"

namespace vorel::testing {
namespace {

using ::testing::ElementsAre;

// A run as `run` wires it, on recorders: the report writes its log into the test's folder.
struct ViewedRun {
  explicit ViewedRun(const settings::KeyerSettings& s) : Settings(s) {
    Machine.Health.State.EstimatedErrorUs = 3'000;
    std::string problem;
    EXPECT_TRUE(Report.Open({Dir / "log.csv", "", Dir / "status.json"}, problem)) << problem;
    Runtime.SetEvents(&View);
    EXPECT_TRUE(Runtime.OpenPort(settings::PortRef::Of(1)));
    Run.KeyFormMode = settings::KeyFormMode::Transmit;
    Run.StartNow = true;
    Runtime.Activate(s);
    Runtime.SetupTransmit();
    Machine.SimClock.Advance(core::TickGuardMs);  // ticks at their marks + guard, as the timer gives them
  }
  ~ViewedRun() { Runtime.SetEvents(nullptr); }

  // Ticks until ms have passed on the simulated clock or the transmission has ended.
  void RunUntil(std::int64_t ms) {
    while (Machine.SimClock.ElapsedMs() < ms && !Terminal.Ended()) {
      Machine.SimClock.Advance(100);
      if (Machine.KeyTicks().Ticking()) Machine.KeyTicks().Fire();
      else if (Machine.Wake().Active()) Machine.Wake().Fire();
    }
  }

  // The log file's events as "event|text".
  std::vector<std::string> Events() const {
    std::vector<std::string> events;
    std::istringstream in(testing_support::ReadFile(Dir / "log.csv"));
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
      const std::size_t first = line.find(',');
      const std::size_t second = line.find(',', first + 1);
      const std::size_t third = line.find(',', second + 1);
      events.push_back(line.substr(first + 1, second - first - 1) + "|" + line.substr(second + 1, third - second - 1));
    }
    return events;
  }

  settings::KeyerSettings Settings;
  testing_support::TempDir Dir;
  RecordingFactory Machine;
  settings::RunState Run;
  settings::SideConfig Side;
  std::ostringstream Journal;
  service::RunReport Report{Journal, false, "vorel-cli"};
  // The recorders' tick counter has no phase: tick ms n is monotonic ms n.
  cli::EdgeMeter Meter{Report, [](std::uint32_t tickMs) { return std::int64_t{tickMs} * 1'000'000; }};
  cli::TerminalView Terminal{{}, {}};
  cli::MeasuredFactory Measured{Machine, Meter};
  runtime::TransmitterRuntime Runtime{Measured, Run, Side};
  cli::ServiceView View{{Terminal, Report, Meter, [this] { return Machine.Health.Read(); },
                         Runtime.State(), [this] { return Runtime.TimeOfDayMs(); }, {}},
                        Settings};
};

settings::KeyerSettings Beacon(std::uint8_t repeats) {
  settings::KeyerSettings s;
  s.SetText(1, "E");
  s.SelectedText = 1;
  s.DotLengthMs = 1000;
  s.RepeatCount = repeats;
  s.RepeatInterval = 1;
  s.PortNumber = 1;
  s.StartId.Enabled = true;
  s.StartId.Text = "E";
  s.StartId.Wpm = 12;
  return s;
}

TEST(ServiceView, TheStatusTellsTheNextStartAndTheTimeLeftOfACountedRun) {
  ViewedRun r(Beacon(2));
  r.RunUntil(20'000);
  const service::RunStatus waiting = r.View.Status();
  EXPECT_EQ(waiting.State, "WaitNextTransmission");
  EXPECT_EQ(waiting.ClockHealth, "clock synchronised, \u00b13 ms");
  EXPECT_FALSE(waiting.KeyOn);
  EXPECT_EQ(waiting.Text, "");
  ASSERT_TRUE(waiting.NextStart.has_value());
  ASSERT_TRUE(waiting.TimeLeftMs.has_value());
  const auto now = std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now());
  // The repeat a minute after the first start, which was now on the simulated clock.
  EXPECT_NEAR(static_cast<double>((*waiting.NextStart - now).count()), 40'000.0, 200.0);
  const std::int64_t predictedEndMs = 20'000 + *waiting.TimeLeftMs;

  r.RunUntil(200'000);
  ASSERT_TRUE(r.Terminal.Ended());
  // The end the status foresaw, up to the settling and the PTT's tail.
  EXPECT_NEAR(static_cast<double>(r.Machine.SimClock.ElapsedMs()), static_cast<double>(predictedEndMs), 3000.0);
  EXPECT_THAT(r.Events(), ElementsAre("text start|E", "identification|E", "text end|E", "text start|E",
                                      "identification|E", "text end|E"));
}

TEST(ServiceView, TheTextAndTheCharacterOnTheAirWithTheLines) {
  settings::KeyerSettings s = Beacon(1);
  s.SetText(1, "TE");
  s.StartId.Enabled = false;
  ViewedRun r(s);
  std::vector<std::string> seen;
  while (!r.Terminal.Ended() && r.Machine.SimClock.ElapsedMs() < 60'000) {
    r.RunUntil(r.Machine.SimClock.ElapsedMs() + 100);
    const service::RunStatus& now = r.View.Status();
    const std::string look = now.State + " " + now.Text + " " + now.Character + (now.KeyOn ? " key" : "") +
                             (now.PttOn ? " ptt" : "");
    if (seen.empty() || seen.back() != look) seen.push_back(look);
  }
  // The key as the meter heard it, the character as the progress display has it.
  EXPECT_THAT(seen, ::testing::IsSupersetOf({"Transmitting TE T key ptt", "Transmitting TE T ptt",
                                             "Transmitting TE E key ptt"}));
  EXPECT_FALSE(r.View.Status().TimeLeftMs.has_value() && *r.View.Status().TimeLeftMs > 0);
}

TEST(ServiceView, ALostLineIsTheLastFailureAndItsReturnAResume) {
  settings::KeyerSettings s = Beacon(0);
  s.StartId.Enabled = false;
  ViewedRun r(s);
  r.Machine.Log.Answer = [](std::string_view, std::string_view call) {
    return call == "key on" ? hw::LineFailure("/dev/ttyUSB0", EIO) : hw::LineOk();
  };
  r.RunUntil(5'000);
  EXPECT_EQ(r.View.Status().State, "waiting for COM1");
  EXPECT_EQ(r.View.Status().LastFailure,
            "COM1 lost at 12:00:01: Input/output error; waiting for it to come back");
  EXPECT_TRUE(r.View.Status().LastFailureAt.has_value());
  r.Machine.Log.Answer = nullptr;
  r.Machine.SimClock.Advance(10'000);
  r.Machine.Timers.at(3)->Fire();
  EXPECT_THAT(r.Events(), ElementsAre("text start|E", "text end|E", "failure|", "resume|"));
  EXPECT_NE(r.Journal.str().find("text end: \"E\", cut off by the failure\n"), std::string::npos) << r.Journal.str();
}

TEST(ServiceView, AStepOfTheClockIsLoggedAndTheTextGoesOn) {
  settings::KeyerSettings s = Beacon(1);
  s.StartId.Enabled = false;
  ViewedRun r(s);
  r.RunUntil(1'500);
  r.Machine.SimClock.Step(-60'000);
  r.RunUntil(6'000);
  EXPECT_THAT(r.Events(), ElementsAre("text start|E", "clock step|", "text end|E"));
  EXPECT_NE(r.Journal.str().find("the time of day stepped by -60000.000 ms"), std::string::npos) << r.Journal.str();
}

// The digital beacon as the status file and the log tell it: the message on
// the air, the next period's start, each transmission a start and an end.
TEST(ServiceView, TheDigitalBeaconsMessageAndItsPeriods) {
  settings::KeyerSettings s = testing_support::DigitalSettings(digital::DigitalMode::Wspr2, 2);
  s.PortNumber = 1;
  ViewedRun r(s);
  RunKeyingLoop(r.Machine, 60'000);
  r.View.StepEnded();
  const service::RunStatus waiting = r.View.Status();
  EXPECT_EQ(waiting.State, "DigitalWait");
  ASSERT_TRUE(waiting.NextStart.has_value());
  const auto now = std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now());
  // The first symbol at 12:02:01 on the simulated clock, a minute on.
  EXPECT_NEAR(static_cast<double>((*waiting.NextStart - now).count()), 61'000.0, 200.0);
  ASSERT_TRUE(waiting.TimeLeftMs.has_value());
  // Two transmissions of 110.6 s, two minutes apart, from 12:02:01.
  EXPECT_NEAR(static_cast<double>(*waiting.TimeLeftMs), 61'000.0 + 120'000.0 + 111'000.0, 1'000.0);

  RunKeyingLoop(r.Machine, 180'000);
  r.View.StepEnded();
  const service::RunStatus sending = r.View.Status();
  EXPECT_EQ(sending.State, "DigitalSending");
  EXPECT_EQ(sending.Text, "WSPR-2 G4ABC IO91 37");
  EXPECT_TRUE(sending.KeyOn);
  EXPECT_TRUE(sending.PttOn);
  RunKeyingLoop(r.Machine, 600'000);
  EXPECT_TRUE(r.Terminal.Ended());
  EXPECT_THAT(r.Events(), ElementsAre("text start|WSPR-2 G4ABC IO91 37", "text end|WSPR-2 G4ABC IO91 37",
                                      "text start|WSPR-2 G4ABC IO91 37", "text end|WSPR-2 G4ABC IO91 37"));
  EXPECT_NE(r.Journal.str().find("WSPR-2 at 1500.00 Hz, 2 repeats"), std::string::npos) << r.Journal.str();
}

// One switch of the key in one step, measured by a meter whose tick counter
// reached tick ms n at tickNs(n) on CLOCK_MONOTONIC: how late it came out.
struct MeasuredSwitch {
  std::function<std::int64_t(std::uint32_t)> TickNs;
  runtime::ServedStep Step;
  std::optional<std::uint32_t> EngineServes;  // the instant the engine's step stands for

  std::int64_t LateUs() const {
    std::ostringstream journal;
    service::RunReport report{journal, false, "vorel-cli"};
    cli::EdgeMeter meter{report, TickNs};
    const std::unique_ptr<hw::IOutput> output = meter.Output();
    meter.StepBegins(Step);
    {
      std::optional<engine::ServingScope> serving;
      if (EngineServes) serving.emplace(*EngineServes);
      static_cast<void>(output->SetKeyLine(true));
    }
    meter.StepEnded();
    meter.Flush();
    const service::EdgeSummary edges = report.Edges();
    EXPECT_EQ(edges.Edges, 1u);
    return edges.MaxUs;
  }
};

// A fast identification's edge is measured from its deadline's instant as
// the clock's own counter puts it (with its phase), not from a whole
// millisecond of CLOCK_MONOTONIC: here the deadline fell 5 ms before the switch.
TEST(EdgeMeterTest, ADeadlineIsMeasuredFromTheInstantTheCounterReachedIt) {
  const std::int64_t deadlineNs = hw::MonotonicNowNs() - 5'000'000 + 300'000;  // 0.3 ms into a millisecond
  const auto tickNs = [deadlineNs](std::uint32_t) { return deadlineNs; };
  const std::int64_t lateUs = MeasuredSwitch{tickNs, {true, 42}, {}}.LateUs();
  EXPECT_GE(lateUs, 4'700);
  EXPECT_LT(lateUs, 4'700 + 2'000) << "late by the time since the deadline, a little more at most";
}

// A late tick makes up the marks it passed: a switch of such a mark is
// measured from that mark, as the engine says while it steps, so the edge
// shows its whole lateness, not that of the tick that made it up.
TEST(EdgeMeterTest, ASwitchOfAMadeUpMarkIsMeasuredFromThatMark) {
  const std::int64_t markNs = hw::MonotonicNowNs() - 7'000'000'000;  // 7 s ago, the machine stopped since
  const auto tickNs = [markNs](std::uint32_t tickMs) { return markNs + (std::int64_t{tickMs} - 1000) * 1'000'000; };
  const std::int64_t lateUs = MeasuredSwitch{tickNs, {}, 1000}.LateUs();
  EXPECT_GE(lateUs, 7'000'000);
  EXPECT_LT(lateUs, 7'000'000 + 2'000);
}

// A timetable of two Morse slots in a 10-minute cycle, over the beacon's settings.
timetable::Plan TwoSlots(const char* second) {
  timetable::Timetable table{.Source = "tt.ini", .CycleMinutes = 10};
  for (const char* slot : {"00:00 qrss dot=1000 text=1", second}) table.Slots.push_back(timetable::ReadSlot(slot).Parsed);
  return timetable::PlanTimetable(table, Beacon(1), settings::SideConfig());
}

// A timetable's run: the status line, the status and the log name the slot
// set up and the next; a slot let pass is the last failure; a reload's plan
// names its slots once one of them comes.
TEST(ServiceView, ATimetablesSlotAndTheNextInTheStatusLineTheStatusAndTheLog) {
  settings::KeyerSettings s = Beacon(1);
  s.StartId.Enabled = false;
  ViewedRun r(s);
  const timetable::Plan plan = TwoSlots("05:00 dfcw variant=single dot=2000 text=1");
  r.View.FollowTimetable("tt.ini", plan);
  // 2027-01-01 14:00:00 UTC, a cycle's start.
  constexpr std::int64_t CycleStartMs = 1'798'812'000'000;
  const timetable::SlotView first{0, CycleStartMs, timetable::SlotLabel(plan.Slots[0])};
  const timetable::SlotView second{1, CycleStartMs + 300'000, timetable::SlotLabel(plan.Slots[1])};
  const std::string next = "next: " + second.Label + " at 14:05:00 UTC";

  r.View.SlotsChanged(first, second);
  r.View.SlotsChanged(first, second);  // told again: no second log line
  const service::RunStatus setUp = r.View.Status();
  EXPECT_EQ(setUp.Timetable, "tt.ini");
  EXPECT_EQ(setUp.Slot, first.Label + " (00:00)");
  EXPECT_EQ(setUp.SlotStart, service::UtcMs(std::chrono::milliseconds(CycleStartMs)));
  EXPECT_EQ(setUp.NextSlot, second.Label);
  EXPECT_EQ(setUp.NextSlotStart, service::UtcMs(std::chrono::milliseconds(CycleStartMs + 300'000)));
  EXPECT_THAT(setUp.StatusLine, ::testing::EndsWith("slot " + setUp.Slot + ", " + next));
  EXPECT_FALSE(setUp.TimeLeftMs) << "a timetable runs until it is stopped";

  r.View.SlotsChanged(std::nullopt, second);
  EXPECT_EQ(r.View.Status().Slot, "");
  EXPECT_FALSE(r.View.Status().SlotStart);
  EXPECT_THAT(r.View.Status().StatusLine, ::testing::EndsWith(next));
  EXPECT_THAT(r.View.Status().StatusLine, ::testing::Not(::testing::HasSubstr("slot ")));

  r.View.SlotSkipped(second.Label + " at 14:05:00 UTC let pass: COM1 lost");
  EXPECT_EQ(r.View.Status().LastFailure, second.Label + " at 14:05:00 UTC let pass: COM1 lost");

  // A reload: the second slot becomes QRSS at 3 s dots from the next slot on.
  const timetable::Plan reloaded = TwoSlots("05:00 qrss dot=3000 text=1");
  r.View.TakePlan(reloaded);
  const timetable::SlotView taken{1, CycleStartMs + 300'000, timetable::SlotLabel(reloaded.Slots[1])};
  ASSERT_NE(taken.Label, second.Label);
  r.View.SlotsChanged(taken, timetable::SlotView{0, CycleStartMs + 600'000, first.Label});
  EXPECT_EQ(r.View.Status().Slot, taken.Label + " (05:00)");

  EXPECT_THAT(r.Events(), ElementsAre("slot|", "slot skipped|", "slot|"));
  const std::string journal = r.Journal.str();
  EXPECT_NE(journal.find("slot: " + setUp.Slot + ", " + next + "\n"), std::string::npos) << journal;
  EXPECT_NE(journal.find("\nslot skipped: " + second.Label + " at 14:05:00 UTC let pass: COM1 lost\n"),
            std::string::npos)
      << journal;
  EXPECT_NE(journal.find("\nslot: " + taken.Label + " (05:00), next: " + first.Label + " at 14:10:00 UTC\n"),
            std::string::npos)
      << journal;
}

// A reload's plan names the slots from the next on; the slot sending as it
// came keeps its own settings and name. The two plans hold the same slots at
// the same instants: only the first slot's text tells them apart.
TEST(RunningPlan, AReloadsPlanNamesTheSlotsFromTheNextOn) {
  const auto planOf = [](const char* first) {
    timetable::Timetable table{.Source = "tt.ini", .CycleMinutes = 10};
    for (const char* slot : {first, "05:00 qrss dot=3000 text=1"}) table.Slots.push_back(timetable::ReadSlot(slot).Parsed);
    return timetable::PlanTimetable(table, Beacon(1), settings::SideConfig());
  };
  const timetable::Plan before = planOf("00:00 qrss dot=1000 text=1");
  const timetable::Plan after = planOf("00:00 qrss dot=1000 text=2");
  constexpr std::int64_t CycleStartMs = 1'798'812'000'000;
  const timetable::SlotView first{0, CycleStartMs, timetable::SlotLabel(before.Slots[0])};
  const timetable::SlotView second{1, CycleStartMs + 300'000, timetable::SlotLabel(before.Slots[1])};
  const timetable::SlotView firstAgain{0, CycleStartMs + 600'000, first.Label};
  struct Case {
    const char* Name;
    bool FirstSending;
    std::vector<int> Texts;  // the first slot's text, then the next first slot's
  };
  const Case cases[] = {
      {"the first slot sends as the plan comes", true, {1, 2}},
      {"between slots", false, {2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    cli::RunningPlan plan(before);
    ASSERT_NE(plan.Find(first), nullptr);
    plan.TakePlan(after, c.FirstSending ? std::optional(first) : std::nullopt);
    const timetable::PlannedSlot* sending = plan.Find(first);
    ASSERT_NE(sending, nullptr);
    EXPECT_EQ(sending->Settings.SelectedText, c.Texts[0]);
    EXPECT_EQ(plan.Name(second), second.Label + " (05:00)");
    const timetable::PlannedSlot* next = plan.Find(firstAgain);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->Settings.SelectedText, c.Texts[1]);
    EXPECT_EQ(plan.Name(firstAgain), first.Label + " (00:00)");
    // A view no plan holds (another instant) is named by its label alone.
    EXPECT_EQ(plan.Find({0, CycleStartMs + 1'000, first.Label}), nullptr);
    EXPECT_EQ(plan.Name({0, CycleStartMs + 1'000, first.Label}), first.Label);
  }
}

}  // namespace
}  // namespace vorel::testing
