#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "digital/DigitalMode.h"
#include "settings/KeyerSettings.h"
#include "settings/SideConfig.h"

namespace vorel::settings {

// FSKCW is chosen in vorel.ini: [mode] fskcw=1. VOREL.SET has no room for a
// third mode, so a file written while FSKCW is chosen holds QRSS (DfcwMode 0,
// the dash/dot ratio as chosen), which is FSKCW's timing: a program that knows
// nothing of FSKCW sends the same text as QRSS.
inline constexpr const char* ModeSection = "mode";

bool FskcwChosen(const SideConfig& config);  // [mode] fskcw=1 (also "yes", "true", "on")
// Each Set... writes only a change, so an untouched file stays as it is; true when it wrote.
bool SetFskcwChosen(SideConfig& config, bool chosen);
// [mode] digital=1 and [digital] mode= for a digital mode; digital=0 for none
// (a Morse mode). The other [digital] keys stay as they are.
bool SetDigitalChosen(SideConfig& config, std::optional<digital::DigitalMode> mode);
// After VOREL.SET and vorel.ini are read: FSKCW when the file holds QRSS and
// vorel.ini chooses it; a file's DFCW wins (another program chose DFCW). The
// digital beacon when vorel.ini chooses it ([mode] digital=1), whatever the file holds.
// A [mode] digital= value that names neither choice keeps the digital
// beacon with its ChoiceProblem, so a start refuses rather than send the
// Morse mode nobody may have meant.
void ApplyModeChoice(KeyerSettings& settings, const SideConfig& config);
// The settings as the engine and the outputs key them in a mode of the
// transmission window: the digital beacon is a transmission's, keyed with
// PTT around its symbols as QRSS does, never DFCW's frequency line or FSKCW's
// held key, whatever VOREL.SET holds; a QSO line and the transmitter test are
// Morse in VOREL.SET's mode whatever vorel.ini chooses.
KeyerSettings SettingsAsKeyed(const KeyerSettings& settings, KeyFormMode mode);

// A mode named by one word, as vorel-cli --mode takes it: qrss, dfcw, fskcw,
// or a digital mode as [digital] mode= spells it (wspr-2, fst4w-300, ...).
struct ModeChoice {
  enum class Family : std::uint8_t { Qrss, Dfcw, Fskcw, Digital };
  Family Kind = Family::Qrss;
  digital::DigitalMode Digital = digital::DigitalMode::Wspr2;  // for Family::Digital
};
// Any case; nothing for another word.
std::optional<ModeChoice> ParseModeChoice(std::string_view word);
// qrss, dfcw, fskcw, wspr-2, fst4w-120, fst4w-300, fst4w-900, fst4w-1800
std::vector<std::string> ModeChoiceList();
// "qrss, dfcw, fskcw, wspr-2, fst4w-120, fst4w-300, fst4w-900 or fst4w-1800"
std::string ModeChoiceWords();
// Makes choice the mode before ApplyModeChoice runs: a Morse mode writes
// [mode] digital=0 and fskcw, and takes DfcwMode; a Morse mode of the other
// family than VOREL.SET holds takes that family's first variant (QRSS ratio 3,
// DFCW single space), as a variant of one means nothing in the other. A
// digital mode writes [mode] digital=1 and [digital] mode= and keeps the Morse
// mode as it is, for VOREL.SET.
void ChooseMode(KeyerSettings& settings, SideConfig& config, const ModeChoice& choice);

}  // namespace vorel::settings
