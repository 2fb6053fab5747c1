#pragma once

// The texts the transmission window shows about a transmission, made in one
// place for the engine and the window.

#include <cstdint>
#include <string>
#include <string_view>

#include "settings/KeyerSettings.h"

namespace vorel::engine {

// A time of day as a caption shows it: "14:21:30", or "14:21:30 UTC" when
// the clock gives UTC ([clock] time=utc), so nobody takes it for local time.
std::string CaptionTime(std::string_view time, bool utc);

// "Vorel (V3.17) : Transmitting (started at 14:21:30)"
std::string TransmittingCaption(std::string_view startedAt, bool utc);
// "Vorel (V3.17) : Transmission will start at 14:21:30"; "... start tomorrow at
// 14:21:30" when that time of day has already passed today.
std::string WaitingCaptionText(std::string_view startTimeText, bool tomorrow, bool utc);
// "Vorel (V3.17) : Timetable, next: FST4W-300 at 14:10:00 UTC", between a
// timetable's slots, with the next slot as timetable::NextSlotText says it.
std::string TimetableWaitingCaption(std::string_view next);
// The mode as the transmission window names it: "QRSS : ", "DFCW : ", "FSKCW : ".
std::string ModeWord(const settings::KeyerSettings& settings);
// "Vorel (V3.17) : QSO mode (QRSS : 5 s dot)", with the mode's ModeWord.
std::string QsoCaption(const settings::KeyerSettings& settings, std::int32_t qsoDotMs);
// The QSO caption while keying: QsoCaption + " started at " + time.
std::string QsoKeyingCaption(const settings::KeyerSettings& settings, std::int32_t qsoDotMs, std::string_view startedAt,
                             bool utc);

// Repeat label at set-up: "Repeat text : 3 times (0 done) at 10 min. interval",
// the interval being the engine's cycle: repeatMinutes, or with a
// synchronisation of syncMinutes (0 without one) (repeatMinutes div S + 1) x S.
std::string RepeatSetupText(std::uint8_t repeatCount, std::int32_t repeatMinutes, std::int32_t syncMinutes);
// Repeat label after a text that is not the last: "... (1 done) at 10 min. interval",
// the same cycle as at set-up.
std::string RepeatDoneText(std::uint8_t repeatCount, std::int32_t done, std::int32_t repeatMinutes,
                           std::int32_t syncMinutes);

// The digital beacon: "FST4W-300  G4ABC IO91 37 at 1500.00 Hz".
std::string DigitalBeaconText(const settings::DigitalConfig& digital);
// "Vorel (V3.17) : FST4W-300  G4ABC IO91 37 at 1500.00 Hz", and while it
// sends " (started at 14:22:01)".
std::string DigitalCaption(const settings::DigitalConfig& digital);
std::string DigitalSendingCaption(const settings::DigitalConfig& digital, std::string_view startedAt, bool utc);
// The repeat label of the digital beacon: "Repeat : 3 times (1 done) every
// period (2 min)", "... every 3rd period (6 min)", with ", 20 % of the
// periods" when a share is set. done counts the transmissions sent.
std::string DigitalRepeatText(const settings::DigitalConfig& digital, std::uint8_t repeatCount, std::int32_t done,
                              std::int32_t everyNth);

}  // namespace vorel::engine
