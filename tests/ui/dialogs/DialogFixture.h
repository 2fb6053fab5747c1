#pragma once

// What a settings dialog test hands a dialog: settings, run state, vorel.ini,
// a recording message box and a transmission window that only plays its part
// on the run state.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <string>
#include <vector>

#include "settings/KeyerSettings.h"
#include "settings/SideConfig.h"
#include "support/WindowFakes.h"
#include "ui/dialogs/DialogContext.h"

namespace vorel::testing {

// Modes 1 and 2 of the transmission window as the port dialog sees them.
struct KeyFormRecorder {
  enum class OpenResult { Opens, Fails, Declined };
  OpenResult Open = OpenResult::Opens;
  std::vector<std::string> Calls;  // "release 1", "open 21", with PortNumber at the time

  void Show(settings::KeyerSettings& s, settings::RunState& run) {
    const std::string port = std::to_string(s.PortNumber);
    if (run.KeyFormMode == settings::KeyFormMode::ReleasePort) {
      Calls.push_back("release " + port);
      run.PortOpen = false;
    } else if (run.KeyFormMode == settings::KeyFormMode::OpenPort) {
      Calls.push_back("open " + port);
      run.PortOpen = Open == OpenResult::Opens;  // a port that fails keeps its number
    } else {
      Calls.push_back("mode " + std::to_string(static_cast<int>(run.KeyFormMode)));
    }
  }
};

class DialogTest : public ::testing::Test {
 protected:
  settings::KeyerSettings Settings;
  settings::RunState Run;
  settings::SideConfig Side;
  FakeMessageBox Box{Run};
  KeyFormRecorder KeyForm;
  int SideSaves = 0;
  ui::DialogContext Context{
      Settings, Run, Side, Box, [this] { KeyForm.Show(Settings, Run); },
      [this] {
        ++SideSaves;
        return true;
      }};

  // The texts of the messages shown so far, "Caption: text".
  std::vector<std::string> Shown() const {
    std::vector<std::string> shown;
    for (const auto& m : Box.Messages)
      shown.push_back((m.Caption + QStringLiteral(": ") + m.Text).toStdString());
    return shown;
  }
};

// Types into an edit box as a user does: replaces its text key by key.
inline void Type(QLineEdit& edit, const QString& text) {
  edit.clear();
  QTest::keyClicks(&edit, text);
}

// Presses Escape where the keyboard focus is, as a user does.
inline void PressEscape(QWidget& dialog) {
  QWidget* target = dialog.focusWidget() != nullptr ? dialog.focusWidget() : &dialog;
  QTest::keyClick(target, Qt::Key_Escape);
}

// Presses Enter where the keyboard focus is, as a user does.
inline void PressEnter(QWidget& dialog) {
  QWidget* target = dialog.focusWidget() != nullptr ? dialog.focusWidget() : &dialog;
  QTest::keyClick(target, Qt::Key_Return);
}

}  // namespace vorel::testing
