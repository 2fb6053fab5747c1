#pragma once

// A timetable: one beacon sending several modes, each in its slot of a cycle
// of whole minutes that divides a day, aligned to UTC midnight. In vorel.ini
// (or a file of the same syntax):
//   [timetable]
//   enabled=1                         ; the timetable is what the beacon sends (vorel.ini only)
//   cycle=60                          ; minutes: a divisor of 1440 (10, 15, 20, 30, 60, 120 ... 1440)
//   slot=00:00 qrss ratio=3 dot=3000 text=1
//   slot=10:00 fst4w-300              ; the message of [digital]
//   slot=20:00 dfcw variant=single dot=10000 text=2 startid=1
//   file=timetable.ini                ; instead of cycle= and slot=: that file's [timetable]
// A slot= line: MM:SS into the cycle, the mode (qrss, dfcw, fskcw, or a
// digital mode as [digital] mode= names it), then key=value options:
//   qrss, fskcw  ratio=2|3  dot=MS  text=1..10  startid=0|1  stopid=0|1
//   dfcw         variant=single|double|half  dot=MS  gap=MS  text=  startid=  stopid=
//   digital      call=  grid=  dbm=  audio_hz=   (over those of [digital])
// What a slot does not say comes from the settings (VOREL.SET, [digital]).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "digital/DigitalMode.h"

namespace vorel::timetable {

inline constexpr const char* TimetableSection = "timetable";
inline constexpr std::int32_t DayMinutes = 1440;
// A dot or a key gap longer than an hour is a slip of a unit, not a beacon.
inline constexpr std::int32_t MaxElementMs = 3'600'000;

enum class SlotMode : std::uint8_t { Qrss, Dfcw, Fskcw, Digital };

// The options of a Morse slot; unset: the settings' own.
struct MorseOptions {
  std::optional<std::uint8_t>
      ModeVariant{};  // ratio= (QRSS, FSKCW) or variant= (DFCW), as KeyerSettings holds it
  std::optional<std::int32_t> DotLengthMs{};
  std::optional<std::int32_t> KeyGapMs{};
  std::optional<std::uint8_t> SelectedText{};
  std::optional<bool> StartId{};
  std::optional<bool> StopId{};
};

// The options of a digital slot; unset: [digital]'s.
struct DigitalOptions {
  std::optional<std::string> Call{};
  std::optional<std::string> Grid{};
  std::optional<std::int32_t> Dbm{};
  std::optional<std::int64_t> AudioCentiHz{};
};

struct Slot {
  std::int32_t StartSeconds = 0;  // into the cycle
  SlotMode Mode = SlotMode::Qrss;
  digital::DigitalMode Digital = digital::DigitalMode::Wspr2;  // when Mode is Digital
  MorseOptions Morse{};
  DigitalOptions DigitalMessage{};
  std::string Text{};        // the slot= value as written, for the messages
  std::size_t FileLine = 0;  // where it was read; 0 for a slot made since
};

struct Timetable {
  std::string Source{};  // the file as messages name it: "vorel.ini", or the path given
  bool Enabled = false;  // [timetable] enabled=1 in vorel.ini
  // enabled= neither 1 nor 0, named: then it is not known whether the
  // timetable or the beacon of one mode is meant.
  std::string ChoiceProblem{};
  std::int32_t CycleMinutes = 0;
  std::vector<Slot> Slots{};  // in file order
  // Every value that cannot be used, each named with the file, the line and
  // the reason. With any of them nothing is keyed: no value is guessed.
  std::vector<std::string> Problems{};

  std::int32_t CycleSeconds() const { return CycleMinutes * 60; }
};

// A cycle time as the slot= lines write it: "10:00", "95:30".
std::string CycleTimeText(std::int32_t seconds);
// A short span as the messages give it, to a tenth: "0.4 s", "3 s".
std::string TenthsText(std::int64_t ms);
// How every message names a slot: "vorel.ini line 5 slot=10:00 fst4w-300".
std::string SlotName(const Timetable& table, const Slot& slot);
// True for whole minutes that divide a day.
bool CycleAllowed(std::int32_t minutes);

}  // namespace vorel::timetable
