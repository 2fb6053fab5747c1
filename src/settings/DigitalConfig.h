#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "digital/BeaconMessage.h"
#include "digital/DigitalMode.h"
#include "settings/SideConfig.h"

namespace vorel::settings {

// The digital beacon (WSPR-2, FST4W) in vorel.ini:
//   [mode]    digital=1 sends it instead of the Morse text, digital=0 (or none) the Morse mode
//   [digital] mode      wspr-2 | fst4w-120 | fst4w-300 | fst4w-900 | fst4w-1800
//             call      the station's standard callsign (G4ABC)
//             grid      its 4-character locator (IO91)
//             dbm       the transmitter's power, 0..60 dBm; WSPR takes only 0, 3 or 7 as the last digit
//             audio_hz  what the decoders report (WSPR: the centre of the tones;
//                       FST4W: tone 0), 0.01 Hz steps, 100..5000 Hz (1500.00)
//             share     percent of the periods sent, 1..100 (100); the others listen
// VOREL.SET has no room for the choice: a file written while the digital
// beacon is chosen holds the Morse mode as it was, so an older program sends QRSS.
inline constexpr const char* DigitalSection = "digital";
inline constexpr const char* DigitalChoiceKey = "digital";  // in [mode]
inline constexpr std::int64_t MinDigitalAudioCentiHz = 10'000;   // 100 Hz
inline constexpr std::int64_t MaxDigitalAudioCentiHz = 500'000;  // 5 kHz, inside an SSB passband and 12 kHz files

struct DigitalConfig {
  bool Chosen = false;
  digital::DigitalMode Mode = digital::DigitalMode::Wspr2;
  std::string Call;  // as written; the message writes it in capitals
  std::string Grid;
  std::int32_t Dbm = 0;
  std::int64_t AudioCentiHz = 150'000;
  std::int32_t SharePercent = 100;
  // [mode] digital= neither 1 nor 0 (nor missing), named: then neither the
  // digital beacon nor the Morse mode is known to be meant.
  std::string ChoiceProblem;
  // Every [digital] value that cannot be used, each named: "vorel.ini
  // [digital] dbm=38: WSPR carries only ...". With any of them the digital
  // beacon refuses to start: no value is replaced by a guess.
  std::vector<std::string> Problems;

  double AudioHz() const { return static_cast<double>(AudioCentiHz) / 100.0; }
  // The message to send; nothing when a [digital] problem stands in the way.
  std::optional<digital::BeaconMessage> Message() const;
};

// The rules of the numeric [digital] values, the one place of each, for the
// file and the dialog alike: the value, or why the text cannot be used in
// words that name neither the key nor the text ("not a frequency from 100 to 5000 Hz").
struct DigitalNumber {
  std::int64_t Value = 0;
  std::string Problem;
};
// The WSPR steps only when the mode is known to be WSPR.
DigitalNumber ReadDigitalDbm(std::string_view text, std::optional<digital::DigitalMode> mode);
DigitalNumber ReadDigitalAudioCentiHz(std::string_view text);
DigitalNumber ReadDigitalShare(std::string_view text);

// Reads [mode] digital and the [digital] keys. A missing mode, call, grid or
// dbm is a problem; a missing audio_hz or share takes its default.
DigitalConfig ReadDigitalConfig(const SideConfig& config);
// Writes every [digital] key, and [mode] digital unless it was read as a
// problem: a word that is neither 1 nor 0 stays for the user or Setup > Mode to mend.
void WriteDigitalConfig(SideConfig& config, const DigitalConfig& digital);

}  // namespace vorel::settings
