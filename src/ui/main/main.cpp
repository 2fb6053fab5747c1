// vorel: the keyer's desktop program.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/Version.h"
#include "runtime/SystemFactory.h"
#include "service/SettingsFolder.h"
#include "ui/help/Pictures.h"
#include "ui/main/ErrorReport.h"
#include "ui/main/VorelProgram.h"

namespace {

constexpr std::string_view HelpText =
    "Usage: vorel [--help] [--version] [--settings FILE] [QT OPTIONS]\n"
    "The desktop program of Vorel, a keyer for QRSS, DFCW and FSKCW beacons: the main window\n"
    "holds the texts, the mode, the timing and the port, and starts a transmission now, later\n"
    "or as a QSO; the transmission window shows and cancels it.\n"
    "\nOptions:\n"
    "  --help        this text\n"
    "  --version     the version of Vorel\n"
    "  --settings FILE  the settings file to read and save in place of VOREL.SET;\n"
    "                vorel.ini beside it\n"
    "  QT OPTIONS    Qt's own, as -platform NAME or -display DISPLAY\n"
    "\nFiles:\n"
    "  The file --settings names and vorel.ini beside it; else VOREL.SET and vorel.ini\n"
    "  in the current folder when it holds a VOREL.SET, else in\n"
    "  $XDG_CONFIG_HOME/vorel (~/.config/vorel), made when the settings are first saved.\n"
    "\nWithout a display, and for a beacon service: vorel-cli (vorel-cli --help).\n"
    "\nExit status: 0 when the main window is closed, 1 without a display, 2 a bad command line.\n";

// --help or --version anywhere, answered before anything needs a display.
std::optional<std::string> Answer(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg(argv[i]);
    if (arg == "--help" || arg == "-h") return std::string(HelpText);
    if (arg == "--version") return "vorel " + std::string(vorel::core::VersionText) + "\n";
  }
  return std::nullopt;
}

// Without one of these the toolkit would abort with an error of its own.
bool HasDisplay() {
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
         !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

}  // namespace

int main(int argc, char** argv) {
  // Answered before anything needs a display, so it works on any terminal.
  if (const auto answer = Answer(argc, argv)) {
    std::fputs(answer->c_str(), stdout);
    return 0;
  }
  if (!HasDisplay()) {
    std::fputs("vorel: no display (DISPLAY and WAYLAND_DISPLAY are not set); for headless use run: vorel-cli run\n",
               stderr);
    return 1;
  }
  vorel::ui::VorelApplication app(argc, argv);
  // Qt has taken its own options out; anything else left would be ignored without a word.
  std::optional<std::filesystem::path> settingsFile;
  const QStringList args = QCoreApplication::arguments();
  for (qsizetype i = 1; i < args.size(); ++i) {
    const QString& arg = args[i];
    if (arg.startsWith(QStringLiteral("--settings=")) && arg.size() > 11) {
      settingsFile = std::filesystem::path(arg.mid(11).toStdString());
    } else if (arg == QStringLiteral("--settings") && i + 1 < args.size()) {
      settingsFile = std::filesystem::path(args[++i].toStdString());
    } else if (arg == QStringLiteral("--settings") || arg == QStringLiteral("--settings=")) {
      std::fputs("vorel: --settings needs a FILE (see vorel --help)\n", stderr);
      return 2;
    } else {
      std::fputs(("vorel: unknown argument '" + arg.toStdString() + "' (see vorel --help)\n").c_str(), stderr);
      return 2;
    }
  }
  QApplication::setApplicationName(QStringLiteral("Vorel"));
  QApplication::setWindowIcon(vorel::ui::VorelIcon());
  // The program ends when the main window closes, not when the transmission
  // window closes while the main window is hidden.
  QApplication::setQuitOnLastWindowClosed(false);

  // VOREL.SET and vorel.ini: beside a VOREL.SET in the current folder as
  // always, else in ~/.config/vorel, made when the settings are first saved.
  const auto where =
      vorel::service::ChooseSettingsLocation(vorel::service::CurrentSettingsInputs(settingsFile));
  vorel::runtime::SystemFactory machine;
  machine.DevicesSetIn(vorel::hw::DeviceSetIn::PortDialog);  // the Device box is where it is changed here
  vorel::ui::VorelProgram program({where.SettingsFile, where.Folder}, machine, [&machine](bool utc) { machine.UseUtc(utc); });
  app.SetErrorReport(&program.Messages());
  // exit, not quit: quit would first close every window and give up when one refuses.
  QObject::connect(&program.MainWindow(), &vorel::ui::TKestalForm::Closed, [] { QCoreApplication::exit(0); });
  program.Start();
  const int status = QApplication::exec();
  app.SetErrorReport(nullptr);
  program.Finish();
  return status;
}
