// vorel-cli run: the transmission in real time on the configured port and
// tone output, the status line on stderr; Ctrl-C or SIGTERM cancels it as the
// window's Cancel does. Under systemd it is a Type=notify service: READY
// once the port is open, STATUS with the status line, a watchdog ping at
// every step of the keying, the status file, the transmission log and the
// edge log; SIGHUP takes new settings at the next repeat start. In a
// terminal SIGHUP is the terminal gone: everything off, the run ends (129).
// Ctrl-Z switches everything off before the run stops; after SIGCONT the
// text under way has ended, a beacon goes on at its next start.
// With a timetable (--timetable FILE, or vorel.ini's [timetable] enabled=1)
// the run sends its slots one after the other until a signal ends it; SIGHUP
// takes a changed timetable at the next slot.

#include <syslog.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include <QCoreApplication>
#include <iostream>

#include "cli/CliApp.h"
#include "cli/Command.h"
#include "cli/EdgeMeter.h"
#include "cli/MeasuredFactory.h"
#include "cli/RunClockHealth.h"
#include "cli/ServiceView.h"
#include "cli/SettingFields.h"
#include "cli/TerminalView.h"
#include "cli/TimetableChoice.h"
#include "cli/TransmitStart.h"
#include "engine/StartChecks.h"
#include "runtime/SystemFactory.h"
#include "runtime/TimetableDriver.h"
#include "runtime/TransmitterRuntime.h"
#include "service/RunReport.h"
#include "settings/AudioConfig.h"
#include "settings/ClockConfig.h"
#include "settings/OutputConfig.h"
#include "settings/PortRef.h"
#include "settings/RegularFile.h"

namespace vorel::cli {

namespace {

// The status line: rewritten in place on a terminal, one line per change
// elsewhere, and not at all into the journal (it changes every second; systemd
// has it as STATUS=, the status file has it too).
class StatusLine {
 public:
  StatusLine(std::ostream& err, bool journal)
      : FErr(err), FInPlace(&err == &std::cerr && ::isatty(STDERR_FILENO)), FJournal(journal) {}
  void Show(std::string_view text) {
    if (FJournal) return;
    if (FInPlace) FErr << '\r' << text << "\033[K" << std::flush;
    else FErr << text << '\n';
    FShown = true;
  }
  void End() { Break(); }
  // What comes next starts a line of its own.
  void Break() {
    if (FInPlace && FShown) FErr << '\n';
    FShown = false;
  }
  // A line of its own, under the status line when that is rewritten in place.
  void Message(std::string_view text) {
    Break();
    FErr << "vorel-cli: " << text << '\n';
  }

 private:
  std::ostream& FErr;
  bool FInPlace;
  bool FJournal;
  bool FShown = false;
};

// The bytes of vorel.ini as they are now: a change of any of them may change
// an output. Read as the settings read it, so a FIFO there never hangs the run.
std::string FileText(const std::filesystem::path& path) {
  const settings::FileRead read = settings::ReadRegularFile(path, settings::SideConfigMaxBytes, true);
  return {read.Bytes.begin(), read.Bytes.end()};
}

// SIGHUP: VOREL.SET and vorel.ini read again, with the command line's --set
// on top, checked as Start checks them (a timetable's run: as its slots are
// checked); nothing when they are refused.
struct Reread {
  settings::KeyerSettings Settings;
  settings::SideConfig Side;
  std::string SideText;
  std::optional<ChosenTimetable> Timetable;
  std::string OwnText;  // VOREL.SET and a timetable's own file, as read
  std::vector<std::string> Refusals;  // empty when the settings may go out
};

// The bytes of VOREL.SET and of a timetable's file (vorel.ini's are read
// apart): a reload that finds them all as they were changes nothing.
std::string OwnText(const CommandContext& c, const std::optional<ChosenTimetable>& timetable) {
  return FileText(c.SettingsPath) + '\0' + (timetable ? FileText(timetable->Table.Source) : std::string());
}

// Why the settings read again cannot take a run's place: a timetable that
// came or went is a run of another kind, which a restart begins.
std::optional<std::string> SwitchRefusal(bool wasTimetable, bool isTimetable) {
  if (wasTimetable == isTimetable) return std::nullopt;
  if (wasTimetable)
    return "vorel.ini no longer says [timetable] enabled=1, and a reload does not end a timetable: restart the "
           "service (systemctl restart) to send the settings' text";
  return "vorel.ini says [timetable] enabled=1 now, and a reload does not start a timetable: restart the service "
         "(systemctl restart) to send it";
}

Reread ReadSettingsAgain(CommandContext& c, bool endless, bool timetable) {
  Reread r;
  settings::SettingsFile file;
  LoadSettings(c.Args, c.SettingsPath, c.SideConfigPath, r.Settings, file, r.Side);
  r.SideText = FileText(c.SideConfigPath);
  for (const std::string* problem : {&file.Problem(), &r.Side.Problem()}) {
    if (!problem->empty()) r.Refusals = {*problem};
  }
  if (!r.Refusals.empty()) return r;
  std::string choice;
  r.Timetable = ChooseTimetableOf(c.Args, r.Settings, r.Side, c.SideConfigPath, choice);
  if (!choice.empty()) {
    r.Refusals = {choice};
    return r;
  }
  if (const auto change = SwitchRefusal(timetable, r.Timetable.has_value())) {
    r.Refusals = {*change};
    return r;
  }
  r.OwnText = OwnText(c, r.Timetable);
  if (r.Timetable) {
    r.Refusals = r.Timetable->Check.Refusals;
    for (std::string& fault : TimetableRunFaults(*r.Timetable, r.Settings, r.Side)) r.Refusals.push_back(fault);
  } else if (const auto refusal = engine::StartRefusal(r.Settings, true)) {
    r.Refusals.emplace_back(*refusal);
  }
  if (r.Refusals.empty() && settings::ReadAudioConfig(r.Side).Enabled()) {
    if (std::string audio = settings::AudioRefusal(c.SideConfigPath.string(), r.Side); !audio.empty())
      r.Refusals = {audio};
  }
  if (r.Refusals.empty() && !r.Timetable) {
    if (const auto fault = RunSettingsFault(r.Settings, r.Side, endless)) r.Refusals = {*fault};
  }
  return r;
}

// Before anything of a timetable is keyed: its planner warnings, and every
// refusal, each naming its slot. False when any stands.
bool TimetableAllowed(CommandContext& c, const ChosenTimetable& chosen) {
  if (c.Args.Has("--later"))
    throw UsageError("--later starts the settings' one text; a timetable's slots start at their own instants");
  for (const std::string& warning : chosen.Check.Warnings) c.Err << "vorel-cli: warning: " << warning << '\n';
  std::vector<std::string> refusals = chosen.Check.Refusals;
  for (std::string& fault : TimetableRunFaults(chosen, c.Settings, c.Side)) refusals.push_back(std::move(fault));
  for (const std::string& refusal : refusals) c.Err << "vorel-cli: " << refusal << '\n';
  if (!refusals.empty()) return false;
  return !settings::ReadAudioConfig(c.Side).Enabled() || AudioValuesAllowed(c);
}

// Started by systemd (a unit's process has these), SIGHUP is the reload;
// anywhere else it is a hang-up.
bool UnderServiceManager() { return std::getenv("NOTIFY_SOCKET") != nullptr || std::getenv("INVOCATION_ID") != nullptr; }

// SIGPIPE is ignored while the run keys: a stderr that is a pipe whose
// reader ended fails its writes instead, and that is said once where it can
// still be read.
void TellOfALostStderr(const std::ostream& err) {
  if (!err.fail()) return;
  ::openlog("vorel-cli", LOG_PID, LOG_USER);
  ::syslog(LOG_WARNING, "run: stderr could not be written (a closed pipe?): its lines were dropped");
  ::closelog();
}

int RunRun(CommandContext& c) {
  // From the first line written on: a reader that went away ends no run.
  ::signal(SIGPIPE, SIG_IGN);
  settings::KeyerSettings& s = c.Settings;
  settings::RunState run;
  run.KeyFormMode = settings::KeyFormMode::Transmit;
  const bool endless = c.Args.Has("--endless");
  // Settings that can never work end the run with ExitUsage: a service is not restarted on them.
  std::optional<int> refused;
  const std::optional<ChosenTimetable> chosen = ChooseTimetable(c, refused);
  if (refused) return *refused;
  if (chosen) {
    if (!TimetableAllowed(c, *chosen)) return ExitUsage;
    run.StartNow = true;
  } else {
    run.StartNow = TakeStartTime(c);
    if (!StartAllowed(c, true)) return ExitUsage;
    if (const auto fault = RunSettingsFault(s, c.Side, endless)) {
      c.Err << "vorel-cli: " << *fault << '\n';
      return ExitUsage;
    }
  }
  // An unread vorel.ini may map the port elsewhere: its default device is never guessed.
  if (const std::string unknown = c.Side.UnknownDeviceReason(settings::SideConfig::PortName(s.PortNumber));
      !unknown.empty()) {
    c.Err << "vorel-cli: " << unknown << '\n';
    return ExitUsage;
  }

  // The reports are opened before anything is keyed: a run asked to keep a record keeps it.
  const bool journal = service::StderrIsJournal();
  service::RunReport report(c.Err, journal, "vorel-cli");
  std::string problem;
  if (!report.Open(service::DefaultReportFiles(c.Args.Value("--log").value_or(""),
                                               c.Args.Value("--edge-log").value_or("")),
                   problem)) {
    c.Err << "vorel-cli: " << problem << '\n';
    return ExitFailure;
  }

  int argc = 1;
  char name[] = "vorel-cli";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  runtime::SystemFactory machine;
  run.UtcTimes = settings::ClockIsUtc(c.Side);
  machine.UseUtc(run.UtcTimes);
  RunClockHealth clock(machine.ClockHealth(), run.UtcTimes);
  // A timetable's slots start on instants of UTC.
  const bool timed = chosen || settings::StartsOnTimeOfDay(s, run.StartNow);
  // The clock may yet be synchronised: a service tries again.
  if (!clock.CheckAtStart(timed, c.Args.Has("--require-synced-clock"), c.Err)) {
    static_cast<void>(report.End(false));
    return ExitFailure;
  }
  EdgeMeter meter(report, [&machine](std::uint32_t tickMs) { return machine.MonotonicNsOfTick(tickMs); });
  MeasuredFactory measured(machine, meter);
  runtime::TransmitterRuntime transmitter(measured, run, c.Side);
  transmitter.ShowNoCaptionClock();
  transmitter.SetStepMeter(&meter);
  const settings::PortRef port = settings::PortRef::Of(s.PortNumber);
  if (!transmitter.OpenPort(port)) {
    c.Err << "vorel-cli: " << transmitter.PortFailureReason() << '\n';
    static_cast<void>(report.End(false));
    return ExitFailure;
  }
  run.PortOpen = true;
  if (!transmitter.ToneProblem().empty()) c.Err << "vorel-cli: " << transmitter.ToneProblem() << '\n';

  StatusLine status(c.Err, journal);
  TerminalView terminal([&status](std::string_view text) { status.Show(text); },
                        [&status](std::string_view message) { status.Message(message); });
  ServiceView view({terminal, report, meter, [&clock] { return clock.Last(); }, transmitter.State(),
                    [&transmitter] { return transmitter.TimeOfDayMs(); }, [&status] { status.Break(); }},
                   s);
  transmitter.SetEvents(&view);
  view.WatchSteps([&transmitter] { return transmitter.StepsServed(); },
                  ServiceView::LookInterval(report.Notify().WatchdogInterval()));
  // A timetable's driver stands between the runtime and the view.
  std::optional<runtime::TimetableDriver> driver;
  if (chosen) {
    view.FollowTimetable(chosen->Table.Source, chosen->Plan);
    driver.emplace(transmitter, measured, chosen->Plan, view, view);
  }
  clock.Watch([&status](std::string_view health) { status.Message(health); });
  int caught = 0;
  std::string sideText = FileText(c.SideConfigPath);
  std::string ownText = OwnText(c, chosen);
  const auto reload = [&] {
    report.Reloading();
    Reread again = ReadSettingsAgain(c, endless, driver.has_value());
    for (const std::string& refusal : again.Refusals)
      status.Message("SIGHUP: the settings read again are refused, the old ones stay: " + refusal);
    // A timetable taken again drops the slot set up in its lead: only a changed one is.
    const bool unchanged = again.SideText == sideText && again.OwnText == ownText;
    if (again.Refusals.empty() && driver && unchanged) {
      status.Message("SIGHUP: VOREL.SET, vorel.ini and the timetable are as they were; the timetable goes on");
    } else if (again.Refusals.empty()) {
      const bool sideChanged = again.SideText != sideText;
      sideText = again.SideText;
      ownText = again.OwnText;
      auto placeSide = [&c, side = std::move(again.Side)] { c.Side = side; };
      if (driver) {
        for (const std::string& warning : again.Timetable->Check.Warnings)
          status.Message("SIGHUP: warning: " + warning);
        view.TakePlan(again.Timetable->Plan);
        driver->TakePlan(std::move(again.Timetable->Plan), sideChanged, std::move(placeSide));
        status.Message("SIGHUP: VOREL.SET, vorel.ini and the timetable read again; they apply from the next slot");
      } else {
        transmitter.TakeSettingsAtNextStart(again.Settings, sideChanged, std::move(placeSide));
        status.Message("SIGHUP: VOREL.SET and vorel.ini read again; they apply at the next repeat start");
      }
    }
    // For systemd the reload is done: the settings are read and waiting.
    report.Ready(view.Status());
  };
  const bool watching = transmitter.WatchSignals(
      [&](int signal) {
        // Everything is off already; nothing may be keyed after it.
        caught = signal;
        if (driver) driver->Stop();
        transmitter.Stop();
        QCoreApplication::exit(0);
      },
      UnderServiceManager() ? std::function<void()>(reload) : std::function<void()>());
  if (!watching) {
    c.Err << "vorel-cli: cannot catch Ctrl-C and SIGTERM, so nothing is sent\n";
    static_cast<void>(report.End(false));
    return ExitFailure;
  }

  status.Break();
  report.Event({std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now()),
                service::LogEvent::RunStart, "",
                port.Name() + " (" + c.Side.PortDevice(port.Name()) + "), settings " + c.SettingsPath.string() +
                    (chosen ? ", timetable " + chosen->Table.Source : endless ? ", endless" : "") +
                    ", keying thread: " + transmitter.SchedulingPolicy()});
  if (driver) {
    driver->Start();
  } else {
    transmitter.Activate(s);
    transmitter.SetupTransmit();
  }
  // The port is open, the lines are off and the engine is set up: keying may start.
  report.Ready(view.Status());
  QCoreApplication::exec();
  status.End();
  // A keying loop that ended on a failure switched everything off and was
  // told as a lost line; nothing more can be asked of it.
  bool released = false;
  try {
    if (driver) driver->Stop();
    transmitter.Stop();
    released = transmitter.ReleasePort();
    transmitter.SetStepMeter(nullptr);
  } catch (const runtime::KeyingStopped& stopped) {
    c.Err << "vorel-cli: " << stopped.what() << '\n';
  }
  if (!released) c.Err << "vorel-cli: the port could not be released cleanly\n";
  const bool clean = caught != 0 || (terminal.Ended() && !terminal.LinesFailed());
  const std::string why = caught != 0 ? "stopped by signal " + std::to_string(caught)
                        : terminal.LinesFailed() ? "the transmission ended after a lost line or an interruption"
                                                 : "the transmission ended";
  meter.Flush();
  driver.reset();
  view.Ended(why + "; " + service::FormatEdgeSummary(report.Edges()));
  transmitter.SetEvents(nullptr);
  const std::string summary = report.End(clean && released);
  status.Message(summary);
  const std::string lost = report.LostLines();
  if (!lost.empty()) status.Message(lost);
  TellOfALostStderr(c.Err);
  if (caught != 0) return 128 + caught;
  return terminal.LinesFailed() || !lost.empty() ? ExitFailure : ExitOk;
}

}  // namespace

Command RunCommand() {
  return {
      .Name = "run",
      .Summary = "the transmission (start now, or at --later) in real time on the configured port and\n"
                 "      tone output, the status line on stderr; Ctrl-C, SIGTERM or a hang-up cancels it,\n"
                 "      under systemd SIGHUP reads the settings again for the next repeat; ends with the\n"
                 "      edge timing. With a timetable (--timetable, or [timetable] enabled=1) its slots\n"
                 "      one after the other until a signal ends it, a reload taken at the next slot",
      .Options = {{"--later", "HHMMSS", "start at this time of day, as Start > Later"},
                  {"--endless", "", "a beacon of endless repeats (RepeatCount=0) that outlasts lost lines"},
                  {"--log", "FILE", "the transmission log as CSV (UTC times), besides stderr"},
                  {"--edge-log", "FILE", "every line change: intended and made instant, difference"},
                  {"--require-synced-clock", "", "refuse to start (exit 1) unless the clock is synchronised"},
                  TimetableOption()},
      .ArgumentsUsage = "",
      .MaxArguments = 0,
      .Run = RunRun,
  };
}

}  // namespace vorel::cli
