// vorel: the keyer's desktop program.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/Version.h"
#include "runtime/SystemFactory.h"
#include "service/SettingsFolder.h"
#include "ui/help/Pictures.h"
#include "ui/main/ErrorReport.h"
#include "ui/main/VorelProgram.h"

namespace {

// Without one of these the toolkit would abort with an error of its own.
bool HasDisplay() {
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
         !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

}  // namespace

int main(int argc, char** argv) {
  // Answered before anything needs a display, so it works on any terminal.
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::fputs(("vorel " + std::string(vorel::core::VersionText) + "\n").c_str(), stdout);
    return 0;
  }
  if (!HasDisplay()) {
    std::fputs("vorel: no display (DISPLAY and WAYLAND_DISPLAY are not set); for headless use run: vorel-cli run\n",
               stderr);
    return 1;
  }
  vorel::ui::VorelApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vorel"));
  QApplication::setWindowIcon(vorel::ui::VorelIcon());
  // The program ends when the main window closes, not when the transmission
  // window closes while the main window is hidden.
  QApplication::setQuitOnLastWindowClosed(false);

  // VOREL.SET and vorel.ini: beside a VOREL.SET in the current folder as
  // always, else in ~/.config/vorel, made when the settings are first saved.
  const auto where =
      vorel::service::ChooseSettingsLocation(vorel::service::CurrentSettingsInputs(std::nullopt));
  vorel::runtime::SystemFactory machine;
  vorel::ui::VorelProgram program(where.Folder, machine, [&machine](bool utc) { machine.UseUtc(utc); });
  app.SetErrorReport(&program.Messages());
  // exit, not quit: quit would first close every window and give up when one refuses.
  QObject::connect(&program.MainWindow(), &vorel::ui::TKestalForm::Closed, [] { QCoreApplication::exit(0); });
  program.Start();
  const int status = QApplication::exec();
  app.SetErrorReport(nullptr);
  program.Finish();
  return status;
}
