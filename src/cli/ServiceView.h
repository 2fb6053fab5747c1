#pragma once

#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "cli/EdgeMeter.h"
#include "cli/RunningPlan.h"
#include "cli/TerminalView.h"
#include "engine/TransmissionState.h"
#include "hw/ClockHealth.h"
#include "runtime/IRuntimeEvents.h"
#include "runtime/TimetableDriver.h"
#include "service/RunReport.h"
#include "settings/KeyerSettings.h"

namespace vorel::cli {

// vorel-cli run as a service sees it: everything the terminal shows, and
// besides it what systemd, the status file and the logs are told: the status
// line, a watchdog ping and the status while the keying steps, the
// starts and ends of texts, identifications, failures, resumes, clock steps
// and settings taken; for a timetable's run the slot set up or sending and
// the next, in the status line, the status file and the logs.
class ServiceView final : public runtime::IRuntimeEvents, public runtime::ITimetableEvents {
 public:
  struct Parts {
    TerminalView& Terminal;
    service::RunReport& Report;
    EdgeMeter& Meter;
    // The clock's health as last looked at.
    std::function<hw::ClockHealthState()> ClockHealth;
    const engine::TransmissionState& State;
    std::function<std::int32_t()> TimeOfDayMs;  // the runtime's clock
    std::function<void()> BeforeLogLine;       // a status line rewritten in place ends first
  };
  ServiceView(Parts parts, const settings::KeyerSettings& settings);

  // The status of this moment, as the status file holds it.
  const service::RunStatus& Status() const { return FStatus; }
  // The run has ended: its last state, with why.
  void Ended(std::string_view why);
  // From now on looks every intervalMs whether the keying still steps
  // (stepsServed counts its steps) and, while it does, keeps the status and
  // the watchdog ping going, as the steps that change nothing are not told.
  void WatchSteps(std::function<std::uint64_t()> stepsServed, std::chrono::milliseconds interval);
  // How often to look: as often as systemd's watchdog wants a ping (a
  // quarter of its period), between a tick and half a second, so the status
  // file is rewritten about once a second and a quiet beacon wakes seldom.
  static std::chrono::milliseconds LookInterval(std::chrono::microseconds watchdog);
  // A timetable's run, of the file source ("vorel.ini", or the path given).
  void FollowTimetable(std::string source, timetable::Plan plan);
  // A reload's plan, from the next slot on (before the driver takes it).
  void TakePlan(timetable::Plan plan);

  // runtime::ITimetableEvents
  void SlotsChanged(const std::optional<timetable::SlotView>& current,
                    const std::optional<timetable::SlotView>& next) override;
  void SlotSkipped(std::string_view message) override;

  void CaptionChanged(std::string_view caption) override { FParts.Terminal.CaptionChanged(caption); }
  void TextChanged(engine::EngineText text, std::string_view value) override;
  void TextShown(engine::EngineText text, bool shown) override { FParts.Terminal.TextShown(text, shown); }
  void EditAllowed(bool allowed) override { FParts.Terminal.EditAllowed(allowed); }
  void TransmissionEnded() override;
  void QsoLineEnded() override { TransmissionEnded(); }
  void StartTimeCleared() override {}
  void OutputFailed(const hw::LineResult& failure) override;
  void LinesLost(const hw::LineResult& failure, std::string_view message, bool waitsForThem) override;
  void LinesBack() override;
  void KeyingInterrupted(std::string_view message) override;
  void ClockStepped(std::int64_t deltaMs) override;
  void SettingsTaken(const settings::KeyerSettings& settings) override;
  void CaptionClockTick() override {}
  void StepEnded() override;

 private:
  void Log(service::LogEvent event, std::string text, std::string detail);
  // The last failure, logged as event (a failure, a slot let pass).
  void Failed(std::string what, service::LogEvent event = service::LogEvent::Failure);
  void FollowState();  // the starts and ends the engine's state shows
  void Refresh();      // the status fields from the engine's record
  void ShowClockHealth();  // the clock's sentence and its values
  void Stepped();      // the keying stepped: its edges, the status, the ping
  void ShowStatusLine();  // the engine's line, with a timetable's slots after it

  Parts FParts;
  settings::KeyerSettings FSettings;  // what the texts go out with
  service::RunStatus FStatus;
  std::string FWholeText;  // the progress display's text, as the engine last set it
  std::string FEngineLine;  // the status line as the engine last set it
  std::optional<RunningPlan> FPlan;  // a timetable's run
  std::optional<timetable::SlotView> FSlot;  // the slot set up or sending
  std::optional<timetable::SlotView> FNextSlot;
  engine::EngineState FLastState = engine::EngineState::Idle;
  std::string FSending;  // the text whose start was logged and whose end was not
  std::function<std::uint64_t()> FStepsServed;
  std::uint64_t FStepsSeen = 0;
  QTimer FStepTimer;
};

}  // namespace vorel::cli
