// vorel-cli run: the transmission in real time on the configured port and
// tone output, the status line on stderr; Ctrl-C or SIGTERM cancels it as the
// window's Cancel does.

#include <unistd.h>

#include <QCoreApplication>
#include <iostream>

#include "cli/Command.h"
#include "cli/RealTimeHost.h"
#include "cli/TransmitStart.h"
#include "engine/KeyingEngine.h"
#include "hw/LineDriver.h"
#include "hw/SafetyGuard.h"
#include "hw/Speaker.h"
#include "hw/SystemClock.h"
#include "hw/ToneOutput.h"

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

 private:
  std::ostream& FErr;
  bool FInPlace;
  bool FShown = false;
};

int RunRun(CommandContext& c) {
  settings::KeyerSettings& s = c.Settings;
  settings::RunState run;
  run.KeyFormMode = 0;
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
  hw::SystemClock clock;
  hw::LineDriver port(s, run, c.Side);
  const bool parallel = s.PortNumber >= 20;
  const auto n = static_cast<std::uint8_t>(parallel ? s.PortNumber - 19 : s.PortNumber);
  if (!port.OpenPort(parallel, n)) {
    c.Err << "vorel-cli: " << port.FailureReason() << '\n';
    return ExitFailure;
  }
  run.PortOpen = true;
  port.SetKeyLine(false);
  port.SetPttLine(false);
  hw::ToneOutput tone = hw::OpenToneOutput(c.Side.SoundOutput());
  if (!tone.Problem.empty()) c.Err << "vorel-cli: " << tone.Problem << '\n';
  hw::Speaker speaker(*tone.Backend, clock, clock, [] { QCoreApplication::processEvents(); });
  hw::SafetyGuard guard(port, speaker);

  StatusLine status(c.Err);
  RealTimeHost host(clock, clock, [&status](std::string_view text) { status.Show(text); });
  engine::TransmissionState state;
  engine::KeyingEngine engine(s, run, state, clock, port, speaker, host);
  host.Drive(engine);
  int caught = 0;
  const bool watching = guard.WatchSignals([&](int signal) {
    // The guard has switched everything off; nothing may be keyed after it.
    caught = signal;
    engine.SwitchOff();
    host.SetKeyTimerEnabled(false);
    QCoreApplication::exit(0);
  });
  if (!watching) {
    c.Err << "vorel-cli: cannot catch Ctrl-C and SIGTERM, so nothing is sent\n";
    return ExitFailure;
  }

  engine.ResetForActivation();
  engine.SetupTransmit();
  QCoreApplication::exec();
  status.End();
  guard.SwitchOff();
  port.ReleasePort();
  return caught != 0 ? 128 + caught : ExitOk;
}

}  // namespace

Command RunCommand() {
  return {
      .Name = "run",
      .Summary = "the transmission (start now, or at --later) in real time on the configured port and\n"
                 "      tone output, the status line on stderr; Ctrl-C or SIGTERM cancels it",
      .Options = {{"--later", "HHMMSS", "start at this time of day, as Start > Later"}},
      .ArgumentsUsage = "",
      .MaxArguments = 0,
      .Run = RunRun,
  };
}

}  // namespace vorel::cli
