#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/BoundedText.h"
#include "core/Timing.h"
#include "core/Version.h"
#include "settings/DigitalConfig.h"

namespace vorel::settings {

using core::Text16;
using core::Text6;
using core::Text70;

// The identification speeds the CW ID dialog offers, in WPM, in its order.
inline constexpr std::array<std::uint8_t, 4> IdWpmChoices = {6, 9, 12, 15};

// An identification sent as ordinary Morse before or after the text.
struct IdMessage {
  Text70 Text;
  bool Enabled = false;
  std::uint8_t Wpm = 6;  // one of IdWpmChoices
};

// Every user setting, in declaration order. Values are kept as written:
// the dialogs enforce ranges, values loaded from the file stay unchanged,
// and each user reads them soundly (see README, "Odd values").
struct KeyerSettings {
  bool DfcwMode = false;
  // QRSS timing sent as FSKCW: the key line held for the whole text, the
  // PTT/DFCW line shifting key up. Not in VOREL.SET (settings/ModeConfig.h);
  // DfcwMode wins over it.
  bool FskcwMode = false;
  bool FskNormal = true;
  bool DfcwTones = false;
  bool SwapLines = false;
  bool OmitGaps = false;
  std::uint8_t SelectedText = 1;     // 1 to 10
  std::uint8_t RepeatCount = 1;      // 0 = endless
  std::uint8_t PortNumber = 0;       // 0 none, 1..9 COMn, 20 LPT1, 21 LPT2
  std::uint8_t RepeatInterval = 0;   // minutes, 0 = non-stop
  std::uint8_t ModeVariant = 3;      // QRSS dash/dot ratio 3 (a pair of the mode table)
  std::uint8_t QskMode = 0;          // 0 off, 1 elements, 2 characters, 3 words
  std::uint8_t SyncPeriod = 0;       // 0 off, 1..6 = 1, 2, 5, 10, 30, 60 minutes
  std::uint16_t AlarmSeconds = 0;
  std::uint16_t SidetoneHz = 0;
  std::uint16_t DotToneHz = 400;
  std::uint16_t DashToneHz = 404;
  std::int32_t KeyGapMs = 0;
  std::int32_t DotLengthMs = 1000;
  std::int32_t QskTxDelayMs = 100;
  std::int32_t QskRxDelayMs = 100;
  Text6 StartTime{"000000"};
  std::array<Text70, 12> Texts{};    // Texts[0] is text 1; 10 and 11 are the start and stop IDs
  IdMessage StartId;
  IdMessage StopId;
  // The digital beacon chosen in vorel.ini ([mode] digital=1), as read with
  // its problems; none: the Morse mode. Not in VOREL.SET (settings/ModeConfig.h).
  std::optional<DigitalConfig> Digital;

  // 1-based access, as the texts are numbered everywhere in the program.
  Text70& Text(int n) { return Texts[static_cast<std::size_t>(n - 1)]; }
  const Text70& Text(int n) const { return Texts[static_cast<std::size_t>(n - 1)]; }
  // Sets text n (1 to 12); 11 and 12 are also the start and stop identification texts.
  void SetText(int n, std::string_view text);
  // The selected text; an out-of-range SelectedText reads as the empty text.
  const Text70& SelectedTextRef() const;

  bool Fskcw() const { return FskcwMode && !DfcwMode; }
  bool DigitalChosen() const { return Digital.has_value(); }
  core::TimingMode Timing() const { return {DfcwMode, ModeVariant, OmitGaps}; }
};

// What the transmission window is for, each time it is shown.
enum class KeyFormMode : std::uint8_t { Transmit = 0, OpenPort = 1, ReleasePort = 2, Test = 3, Qso = 4 };

// Request and result flags passed between the windows; never saved.
struct RunState {
  bool DialogCancelled = false;
  bool StartNow = false;
  bool PortOpen = false;
  settings::KeyFormMode KeyFormMode = settings::KeyFormMode::Transmit;
  bool EditingIdText = false;
  std::uint16_t LptBase = 0x378;
  std::int16_t CommId = 0;
  bool UtcTimes = false;  // [clock] time=utc: the clock gives UTC, and the captions say so
};

// Minutes of a SyncPeriod (1 to 6: 1, 2, 5, 10, 30, 60); 0 when it is 0 or
// outside the table, which reads as no synchronisation.
std::int32_t SyncPeriodMinutes(std::uint8_t syncPeriod);

// The build's version, from the project's version (core/Version.h).
inline constexpr std::string_view VersionText = core::VersionText;
inline constexpr std::string_view VersionDate = core::VersionDate;

}  // namespace vorel::settings
