#pragma once

#include <functional>

#include "settings/KeyerSettings.h"
#include "settings/SideConfig.h"
#include "transmit/IMessageBox.h"

namespace vorel::ui {

// What every settings dialog is handed by the program object.
struct DialogContext {
  settings::KeyerSettings& Settings;
  settings::RunState& Run;
  settings::SideConfig& Side;          // vorel.ini: port devices, tone output
  transmit::IMessageBox& Messages;     // "Error" messages and the toolkit's error report
  std::function<void()> ShowKeyForm;   // shows the transmission window modally in Run.KeyFormMode
  std::function<void()> SaveSideConfig;  // writes vorel.ini after the port mapping changed
};

}  // namespace vorel::ui
