#pragma once

#include "settings/KeyerSettings.h"
#include "settings/SideConfig.h"

namespace vorel::settings {

// FSKCW is chosen in vorel.ini: [mode] fskcw=1. VOREL.SET has no room for a
// third mode, so a file written while FSKCW is chosen holds QRSS (DfcwMode 0,
// the dash/dot ratio as chosen), which is FSKCW's timing: a program that knows
// nothing of FSKCW sends the same text as QRSS.
inline constexpr const char* ModeSection = "mode";

bool FskcwChosen(const SideConfig& config);  // [mode] fskcw=1 (also "yes", "true", "on")
void SetFskcwChosen(SideConfig& config, bool chosen);
// After VOREL.SET and vorel.ini are read: FSKCW when the file holds QRSS and
// vorel.ini chooses it; a file's DFCW wins (another program chose DFCW). The
// digital beacon when vorel.ini chooses it ([mode] digital=1), whatever the file holds.
// A [mode] digital= value that names neither choice keeps the digital
// beacon with its ChoiceProblem, so a start refuses rather than send the
// Morse mode nobody may have meant.
void ApplyModeChoice(KeyerSettings& settings, const SideConfig& config);
// The settings as the engine and the outputs key them: the digital beacon
// keys PTT around its symbols as QRSS does, never DFCW's frequency line or
// FSKCW's held key, whatever VOREL.SET holds.
KeyerSettings SettingsAsKeyed(const KeyerSettings& settings);

}  // namespace vorel::settings
