#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

#include "timetable/TimetablePlan.h"

namespace vorel::ui {

// The windows the main window opens, other than the transmission window.
enum class ProgramWindow : std::uint8_t {
  // Setup menu.
  Com,
  Speed,
  SelText,
  Repeat,
  Qsk,
  Ratio,
  Warn,
  Tone,
  Fsk,
  CwId,
  Sync,
  Audio,
  Digital,
  Timetable,
  // Text menu, Start > Later and Start > Preview, Exit.
  Text,
  StartTime,
  Preview,
  Exit,
  // Help menu.
  Copyright,
  About,
  Interface,
  MoreAbout,
};

// The program's windows as the main window reaches them: it sets the shared
// flags, shows a window modally and reads the flags afterwards.
class IProgramWindows {
 public:
  virtual ~IProgramWindows() = default;
  // Shows the window modally and returns when it has closed.
  virtual void ShowWindow(ProgramWindow window) = 0;
  // Shows the transmission window modally in RunState::KeyFormMode.
  virtual void ShowKeyForm() = 0;
  // Shows the transmission window modally sending the plan, slot after slot,
  // until Cancel.
  virtual void ShowTimetable(const timetable::Plan& plan) = 0;
  // Shows the text dialog under caption with text in its edit box, modally;
  // returns what its edit box holds when it has closed.
  virtual std::string EditText(const QString& caption, std::string_view text) = 0;
};

}  // namespace vorel::ui
