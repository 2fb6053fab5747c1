/*
 * Turns the runtime's events and the engine's state into a run's status, its log lines and the
 * terminal's display. StepEnded compares the engine's state with the last one seen to log where
 * texts start and end; Stepped then fills FStatus through Refresh and hands it to the report.
 * FSending links the two: set at a start and cleared at an end, it decides whether the status
 * shows a text. For a timetable, FollowTimetable must come first, as SlotsChanged and TakePlan do
 * nothing without a plan.
 */
#include "cli/ServiceView.h"

#include <algorithm>
#include <chrono>

#include "digital/BeaconMessage.h"
#include "service/SettingsSummary.h"
#include "service/Utf8.h"

namespace vorel::cli {

namespace {

using engine::EngineState;
using service::LogEvent;

constexpr std::int64_t DayMs = 86'400'000;

service::UtcMs UtcNow() {
  return std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

std::string Trimmed(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

}  // namespace

ServiceView::ServiceView(Parts parts, const settings::KeyerSettings& settings)
    : FParts(std::move(parts)), FSettings(settings) {
  FStatus.State = "starting";
  ShowClockHealth();
}

// Takes text as Latin-1 and converts it here; detail goes out unchanged, so it must come ready for
// the log.
void ServiceView::Log(LogEvent event, std::string text, std::string detail) {
  if (FParts.BeforeLogLine) FParts.BeforeLogLine();
  FParts.Report.Event({UtcNow(), event, service::Latin1ToUtf8(text), std::move(detail)});
}

void ServiceView::TextChanged(engine::EngineText text, std::string_view value) {
  // The terminal shows the status line as the status file has it.
  if (text != engine::EngineText::Status) FParts.Terminal.TextChanged(text, value);
  switch (text) {
    case engine::EngineText::Status:
      FEngineLine = service::Latin1ToUtf8(value);
      ShowStatusLine();
      return;
    case engine::EngineText::Text:
      FWholeText = Trimmed(value);
      return;
    case engine::EngineText::Current:
      // The text up to the character being sent: its last is the one on the air.
      FStatus.Character = value.empty() ? std::string() : service::Latin1ToUtf8(value.substr(value.size() - 1));
      return;
    case engine::EngineText::Sent:
    case engine::EngineText::Repeat:
      return;
  }
}

void ServiceView::ShowStatusLine() {
  std::string line = FEngineLine;
  // The driver's line between slots is gone once a slot is set up.
  if (FSlot && line.starts_with(runtime::TimetableDriver::WaitingText)) line.clear();
  if (FPlan) {
    // Between slots the driver's own line names the next already.
    const std::string named = SlotsLine(*FPlan, FSlot, FNextSlot);
    // The slots are added only when the engine's line does not hold the same words already, so
    // they never stand there twice.
    if (!named.empty() && line.find(named) == std::string::npos) line += (line.empty() ? "" : "; ") + named;
  }
  // An unchanged line is told to neither the terminal nor the report, so this can be called after
  // any change that might matter.
  if (line == FStatus.StatusLine) return;
  FStatus.StatusLine = line;
  FParts.Terminal.TextChanged(engine::EngineText::Status, line);
  FParts.Report.StatusLine(line);
}

void ServiceView::FollowTimetable(std::string source, timetable::Plan plan) {
  FStatus.Timetable = std::move(source);
  FPlan.emplace(std::move(plan));
}

void ServiceView::TakePlan(timetable::Plan plan) {
  if (!FPlan) return;
  // A slot set up but not begun is dropped for the new plan's; one that sends ends first.
  const EngineState state = FParts.State.EngineState;
  // A slot in one of the three waiting states has sent nothing yet, so it can go over to the new
  // plan at once.
  const bool sending = FSlot && state != EngineState::Idle && state != EngineState::WaitStartTime &&
                       state != EngineState::DigitalWait;
  FPlan->TakePlan(std::move(plan), sending ? FSlot : std::nullopt);
  // With FSlot empty, the next SlotsChanged counts its slot as new even if it equals the old one,
  // and so takes the new plan's settings and logs it.
  if (!sending) FSlot.reset();
}

void ServiceView::SlotsChanged(const std::optional<timetable::SlotView>& current,
                               const std::optional<timetable::SlotView>& next) {
  if (!FPlan) return;
  // Compared before FSlot is overwritten below; the same slot told again only updates the status
  // and adds no log line.
  const bool newSlot = current && current != FSlot;
  FSlot = current;
  FNextSlot = next;
  FStatus.Slot = current ? FPlan->Name(*current) : std::string();
  FStatus.SlotStart = current ? std::optional(service::UtcMs(std::chrono::milliseconds(current->UtcMs))) : std::nullopt;
  FStatus.NextSlot = next ? next->Label : std::string();
  FStatus.NextSlotStart = next ? std::optional(service::UtcMs(std::chrono::milliseconds(next->UtcMs))) : std::nullopt;
  // FSettings changes before the slot's first text starts, since FollowState reads it for the
  // text's log line. If no plan has the slot, the former settings stay.
  if (newSlot) {
    // What the slot's texts go out with, for their log lines.
    if (const timetable::PlannedSlot* planned = FPlan->Find(*current)) FSettings = planned->Settings;
    Log(LogEvent::Slot, "", FStatus.Slot + (next ? ", " + timetable::NextSlotText(*next) : ""));
  }
  ShowStatusLine();
  Refresh();
  FParts.Report.StatusNow(FStatus);
}

void ServiceView::SlotSkipped(std::string_view message) { Failed(std::string(message), LogEvent::SlotSkipped); }

// The failure and its time stay in the status, even after the lines are back or the run has ended,
// until a later failure replaces them.
void ServiceView::Failed(std::string what, LogEvent event) {
  FStatus.LastFailure = std::move(what);
  FStatus.LastFailureAt = UtcNow();
  Log(event, "", FStatus.LastFailure);
  Refresh();
  FParts.Report.StatusNow(FStatus);
}

void ServiceView::OutputFailed(const hw::LineResult& failure) {
  FParts.Terminal.OutputFailed(failure);
  Failed(failure.Device.empty() ? failure.Error : failure.Device + ": " + failure.Error);
}

void ServiceView::LinesLost(const hw::LineResult& failure, std::string_view message, bool waitsForThem) {
  FParts.Terminal.LinesLost(failure, message, waitsForThem);
  // The end is logged while FSending still holds the text. It is cleared before Failed, whose
  // Refresh would otherwise show the text as still going out.
  if (!FSending.empty()) Log(LogEvent::TextEnd, FSending, "cut off by the failure");
  FSending.clear();
  Failed(std::string(message) + (waitsForThem ? "; waiting for it to come back" : ""));
}

void ServiceView::KeyingInterrupted(std::string_view message) {
  FParts.Terminal.KeyingInterrupted(message);
  if (!FSending.empty()) Log(LogEvent::TextEnd, FSending, "cut off: " + std::string(message));
  FSending.clear();
  Failed(std::string(message));
}

void ServiceView::LinesBack() {
  FParts.Terminal.LinesBack();
  Log(LogEvent::Resume, "", "the port is back; the beacon goes on at its next start");
  FParts.Report.StatusNow(FStatus);
}

void ServiceView::ClockStepped(std::int64_t deltaMs) {
  // The formatter takes microseconds, so a step of 1500 ms is passed as 1,500,000. The plus sign
  // is put in front here for zero and above.
  Log(LogEvent::ClockStep, "",
      std::string("the time of day stepped by ") + (deltaMs >= 0 ? "+" : "") + service::FormatUsAsMs(deltaMs * 1000) +
          " ms");
}

void ServiceView::SettingsTaken(const settings::KeyerSettings& settings) {
  FSettings = settings;
  Log(LogEvent::Reload, "", "new settings from this repeat on: " + service::SettingsSummary(settings));
}

void ServiceView::TransmissionEnded() { FParts.Terminal.TransmissionEnded(); }

// Sets the last status by hand instead of through Refresh, which would write the engine's state
// name over "ended". A Refresh after this would undo it.
void ServiceView::Ended(std::string_view why) {
  if (!FSending.empty()) Log(LogEvent::TextEnd, FSending, "cancelled");
  FSending.clear();
  FStatus.State = "ended";
  FStatus.Text.clear();
  FStatus.Character.clear();
  FStatus.KeyOn = FParts.Meter.KeyOn();
  FStatus.PttOn = FParts.Meter.PttOn();
  FStatus.NextStart.reset();
  FStatus.TimeLeftMs.reset();
  FStatus.Slot.clear();
  FStatus.SlotStart.reset();
  FStatus.NextSlot.clear();
  FStatus.NextSlotStart.reset();
  Log(LogEvent::RunEnd, "", std::string(why));
  FParts.Report.StatusNow(FStatus);
}

// FollowState goes first, because Refresh shows the text according to the FSending that it sets or
// clears.
void ServiceView::StepEnded() {
  FollowState();
  Stepped();
}

std::chrono::milliseconds ServiceView::LookInterval(std::chrono::microseconds watchdog) {
  using std::chrono::milliseconds;
  if (watchdog.count() == 0) return milliseconds(500);
  // A watchdog of 1 s gives 250 ms; one of 4 s would give 1000 and is held to 500; one of 200 ms
  // would give 50 and is raised to 100.
  return std::clamp(std::chrono::duration_cast<milliseconds>(watchdog / 4), milliseconds(100), milliseconds(500));
}

void ServiceView::WatchSteps(std::function<std::uint64_t()> stepsServed, std::chrono::milliseconds interval) {
  FStepsServed = std::move(stepsServed);
  // Starts from the present count, so that only steps served from now on make the first look act.
  FStepsSeen = FStepsServed();
  FStepTimer.setInterval(interval);
  QObject::connect(&FStepTimer, &QTimer::timeout, [this] {
    // While the count stands still nothing is reported, so keying that has stalled also stops the
    // Tick from here. The timer is a member, so the captured view outlives the connection.
    if (FStepsServed() != FStepsSeen) Stepped();
  });
  FStepTimer.start();
}

void ServiceView::Stepped() {
  // A step told already counts as seen: the next look does not do it again.
  if (FStepsServed) FStepsSeen = FStepsServed();
  // Flushed before Refresh, which reads the key and PTT from the meter.
  FParts.Meter.Flush();
  Refresh();
  FParts.Report.Tick(FStatus);
}

// Acts only on a change of state between two calls. The state before matters for the ends: a stop
// decision counts as the end of a text only when it follows Transmitting, and a digital ending
// only when it follows DigitalSending.
void ServiceView::FollowState() {
  const engine::TransmissionState& s = FParts.State;
  const EngineState now = s.EngineState;
  if (now == FLastState) return;
  const EngineState before = FLastState;
  FLastState = now;
  // Every start, the first, a repeat and a synchronised one, decides on the
  // start identification first; every end of a text decides on the stop one.
  if (now == EngineState::StartIdDecision) {
    FSending = s.TxText.Str();
    Log(LogEvent::TextStart, FSending, service::SettingsSummary(FSettings));
  } else if (now == EngineState::StopIdDecision && before == EngineState::Transmitting) {
    Log(LogEvent::TextEnd, FSending, "sent");
    FSending.clear();
  } else if (now == EngineState::DigitalSending) {
    // The log names the mode and, if the settings yield one, the message; without digital settings
    // it says just "digital".
    const std::optional<digital::BeaconMessage> message = FSettings.Digital ? FSettings.Digital->Message() : std::nullopt;
    FSending = FSettings.Digital ? std::string(digital::ModeName(FSettings.Digital->Mode)) : "digital";
    if (message) FSending += " " + digital::MessageText(*message);
    Log(LogEvent::TextStart, FSending, service::SettingsSummary(FSettings));
  } else if (now == EngineState::DigitalEnding && before == EngineState::DigitalSending) {
    Log(LogEvent::TextEnd, FSending, "sent");
    FSending.clear();
  } else if (now == EngineState::SendingId) {
    // An identification is logged on its own and leaves FSending alone, so it neither starts nor
    // ends a text.
    const bool start = s.StartIdActive;
    const settings::IdMessage& id = start ? FSettings.StartId : FSettings.StopId;
    Log(LogEvent::Identification, s.IdText.Str(),
        std::string(start ? "start" : "stop") + " id, " + std::to_string(id.Wpm) + " wpm");
  }
}

void ServiceView::ShowClockHealth() {
  const hw::ClockHealthState health = FParts.ClockHealth();
  FStatus.ClockHealth = hw::DescribeClockHealth(health);
  FStatus.ClockSynchronised = health.Known ? std::optional(health.Synchronised) : std::nullopt;
  // Rounded up to whole milliseconds, so a small error does not read as none: 1 us gives 1, 1000
  // gives 1 and 1001 gives 2. An unknown clock gives no value at all.
  FStatus.ClockErrorMs = health.Known ? std::optional((health.EstimatedErrorUs + 999) / 1000) : std::nullopt;
}

// Rebuilds the fields that follow the engine, the meter and the clock; the slot fields are left to
// SlotsChanged and the character to TextChanged, except that it is cleared when no text is out.
void ServiceView::Refresh() {
  const engine::TransmissionState& s = FParts.State;
  FStatus.State = s.LinesLost ? "waiting for " + s.LostOutput.Str() : std::string(engine::EngineStateName(s.EngineState));
  ShowClockHealth();
  FStatus.KeyOn = FParts.Meter.KeyOn();
  FStatus.PttOn = FParts.Meter.PttOn();
  // The digital beacon's whole text is its channel symbols: the status names the message.
  const bool digital = FSettings.DigitalChosen();
  FStatus.Text = FSending.empty() ? std::string() : digital ? FSending : service::Latin1ToUtf8(FWholeText);
  if (FSending.empty()) FStatus.Character.clear();

  const std::int64_t nowMs = FParts.TimeOfDayMs();
  const bool waiting = s.EngineState == EngineState::WaitNextTransmission ||
                       s.EngineState == EngineState::WaitStartTime || s.EngineState == EngineState::DigitalWait;
  // The start of the current or next text, from now on the time of day.
  std::int64_t toStartMs = (std::int64_t{s.StartSeconds} * 1000 - nowMs) % DayMs;
  // The start is a time of day without a date, so the state tells which side of midnight it lies
  // on. Waiting at 23:50 for 00:10 gives -85,200,000 ms, and a day more makes it 20 minutes ahead.
  // Sending at 00:01 since 23:59 gives 86,280,000, and a day less makes it two minutes ago.
  if (waiting && toStartMs < 0) toStartMs += DayMs;
  if (!waiting && toStartMs > 0) toStartMs -= DayMs;
  // Only the distance comes from the runtime's clock; it is laid onto UTC here, so the two need
  // not agree on the hour.
  if (waiting)
    FStatus.NextStart = UtcNow() + std::chrono::milliseconds(toStartMs);
  else if (FPlan && !FSlot)
    FStatus.NextStart = FStatus.NextSlotStart;  // between slots: the next one's
  else
    FStatus.NextStart.reset();
  // Known for a run of counted repeats: the starts still to come, the last
  // text. A timetable runs until it is stopped, whatever its slots count.
  if (FPlan) {
    FStatus.TimeLeftMs.reset();
  } else if (s.EngineState == EngineState::Stopping) {
    FStatus.TimeLeftMs = 0;
  } else if (FSettings.RepeatCount > 0 && s.EngineState != EngineState::Idle) {
    // With 5 repeats, the 2nd under way for 30 s, 10 minutes between starts and a text of 120 s,
    // three starts are left: -30,000 + 1,800,000 + 120,000 = 1,890,000 ms. The sum is taken in 64
    // bits, and a text that overruns its reckoned end shows 0.
    const std::int64_t later = std::int64_t{FSettings.RepeatCount} - s.TransmissionNumber;
    const std::int64_t left = toStartMs + (later > 0 ? later : 0) * std::int64_t{s.RepeatMinutes} * 60'000 +
                              std::int64_t{s.TextSeconds} * 1000;
    FStatus.TimeLeftMs = left > 0 ? left : 0;
  } else {
    FStatus.TimeLeftMs.reset();
  }
}

}  // namespace vorel::cli
