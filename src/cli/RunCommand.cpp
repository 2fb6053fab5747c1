// vorel-cli run: the transmission in real time on the configured port and
// tone output, the status line on stderr; Ctrl-C or SIGTERM cancels it as the
// window's Cancel does.

#include <unistd.h>

#include <QCoreApplication>
#include <iostream>

#include "cli/Command.h"
#include "cli/RunClockHealth.h"
#include "cli/TerminalView.h"
#include "cli/TransmitStart.h"
#include "runtime/SystemFactory.h"
#include "runtime/TransmitterRuntime.h"
#include "settings/ClockConfig.h"
#include "settings/PortRef.h"

namespace vorel::cli {

namespace {

// The status line: rewritten in place on a terminal, one line per change elsewhere.
class StatusLine {
 public:
  explicit StatusLine(std::ostream& err) : FErr(err), FInPlace(&err == &std::cerr && ::isatty(STDERR_FILENO)) {}
  void Show(std::string_view text) {
    if (FInPlace) FErr << '\r' << text << "\033[K" << std::flush;
    else FErr << text << '\n';
    FShown = true;
  }
  void End() {
    if (FInPlace && FShown) FErr << '\n';
  }
  // A line of its own, under the status line when that is rewritten in place.
  void Message(std::string_view text) {
    if (FInPlace && FShown) FErr << '\n';
    FErr << "vorel-cli: " << text << '\n';
    FShown = false;
  }

 private:
  std::ostream& FErr;
  bool FInPlace;
  bool FShown = false;
};

int RunRun(CommandContext& c) {
  settings::KeyerSettings& s = c.Settings;
  settings::RunState run;
  run.KeyFormMode = settings::KeyFormMode::Transmit;
  run.StartNow = TakeStartTime(c);
  if (!StartAllowed(c, true)) return ExitUsage;
  if (s.PortNumber == 0) {
    c.Err << "vorel-cli: no port is set (PortNumber=0); choose one with --set PortNumber=N"
             " (1 to 9 for COM1 to COM9, 20 LPT1, 21 LPT2)\n";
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
  const bool timed = settings::StartsOnTimeOfDay(s, run.StartNow);
  if (!clock.CheckAtStart(timed, c.Args.Has("--require-synced-clock"), c.Err)) return ExitUsage;
  runtime::TransmitterRuntime transmitter(machine, run, c.Side);
  if (!transmitter.OpenPort(settings::PortRef::Of(s.PortNumber))) {
    c.Err << "vorel-cli: " << transmitter.PortFailureReason() << '\n';
    return ExitFailure;
  }
  run.PortOpen = true;
  if (!transmitter.ToneProblem().empty()) c.Err << "vorel-cli: " << transmitter.ToneProblem() << '\n';

  StatusLine status(c.Err);
  TerminalView view([&status](std::string_view text) { status.Show(text); },
                    [&status](std::string_view message) { status.Message(message); });
  transmitter.SetEvents(&view);
  clock.Watch([&status](std::string_view health) { status.Message(health); });
  int caught = 0;
  const bool watching = transmitter.WatchSignals([&](int signal) {
    // Everything is off already; nothing may be keyed after it.
    caught = signal;
    transmitter.Stop();
    QCoreApplication::exit(0);
  });
  if (!watching) {
    c.Err << "vorel-cli: cannot catch Ctrl-C and SIGTERM, so nothing is sent\n";
    return ExitFailure;
  }

  transmitter.Activate(s);
  transmitter.SetupTransmit();
  QCoreApplication::exec();
  status.End();
  transmitter.Stop();
  transmitter.SetEvents(nullptr);
  if (!transmitter.ReleasePort()) c.Err << "vorel-cli: the port could not be released cleanly\n";
  if (caught != 0) return 128 + caught;
  return view.LinesFailed() ? ExitFailure : ExitOk;
}

}  // namespace

Command RunCommand() {
  return {
      .Name = "run",
      .Summary = "the transmission (start now, or at --later) in real time on the configured port and\n"
                 "      tone output, the status line on stderr; Ctrl-C or SIGTERM cancels it",
      .Options = {{"--later", "HHMMSS", "start at this time of day, as Start > Later"},
                  {"--require-synced-clock", "", "refuse to start (exit 2) unless the clock is synchronised"}},
      .ArgumentsUsage = "",
      .MaxArguments = 0,
      .Run = RunRun,
  };
}

}  // namespace vorel::cli
