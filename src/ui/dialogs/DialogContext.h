#pragma once

#include <filesystem>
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
  // Writes vorel.ini after a dialog changed it; false when it could not (a
  // failure is shown, a file refused at loading was said then).
  std::function<bool()> SaveSideConfig;
  std::filesystem::path Folder{};  // vorel.ini's, where a file it names is read from
};

}  // namespace vorel::ui
