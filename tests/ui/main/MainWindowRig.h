#pragma once

#include <QCoreApplication>
#include <memory>

#include "engine/SimClock.h"
#include "settings/KeyerSettings.h"
#include "settings/SettingsFile.h"
#include "settings/SideConfig.h"
#include "support/FakeClockHealth.h"
#include "support/TempDir.h"
#include "support/WindowFakes.h"
#include "ui/main/FakeWindows.h"
#include "ui/main/TKestalForm.h"

namespace vorel::testing {

// A main window under test and what it is made of: the records, a settings
// folder of its own, a clock that moves only when told at noon, and fakes
// for the windows and the messages it shows.
struct MainWindowRig {
  testing_support::TempDir Dir;
  settings::KeyerSettings Settings;
  settings::RunState Run;
  settings::SettingsFile File;
  settings::SideConfig Side;
  engine::SimClock Clock{12 * 3'600'000};
  FakeClockHealth Health;
  FakeMessageBox Messages{Run};
  FakeWindows Windows{Run};
  std::unique_ptr<ui::TKestalForm> Form;

  // Creates the window (it loads the settings file of Dir) without showing it.
  void CreateForm() {
    Form = std::make_unique<ui::TKestalForm>(Settings, Run, File, Side, Dir.Path(), Clock, Health, Messages,
                                             Windows);
  }
  // Creates and shows it; its activation runs once the window is on screen.
  void ShowForm() {
    CreateForm();
    Form->show();
    QCoreApplication::processEvents();
  }
};

}  // namespace vorel::testing
