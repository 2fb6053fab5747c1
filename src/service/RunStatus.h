#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "service/UtcTime.h"

namespace vorel::service {

// What the status file tells about a running transmission. The runtime fills
// it; texts are UTF-8 (Latin1ToUtf8 converts the stored texts).
struct RunStatus {
  std::string State{};       // the engine state's name, or "waiting", "ended" ...
  std::string StatusLine{};  // as the status line shows it
  std::string Text{};        // the text being sent; "" between texts
  std::string Character{};   // the character being sent; "" between characters
  bool KeyOn = false;
  bool PttOn = false;
  std::optional<UtcMs> NextStart{};          // the next text's start, when one is planned
  std::optional<std::int64_t> TimeLeftMs{};  // until the transmission ends, when it is known
  std::string ClockHealth{};                 // one word or line on the clock ("synchronised", ...)
  // The same as values; none when the kernel's state could not be read.
  std::optional<bool> ClockSynchronised{};
  std::optional<std::int64_t> ClockErrorMs{};  // the kernel's estimated error, rounded up
  std::string LastFailure{};                 // "" when nothing failed
  std::optional<UtcMs> LastFailureAt{};
  // A timetable's run: its file ("vorel.ini", or the path given); "" for one text.
  std::string Timetable{};
  std::string Slot{};  // the slot set up or sending, "QRSS3 (00:00)"; "" between slots
  std::optional<UtcMs> SlotStart{};
  std::string NextSlot{};  // "FST4W-300"; "" when none is planned
  std::optional<UtcMs> NextSlotStart{};

  bool operator==(const RunStatus&) const = default;
};

// The layout of the status file; a reader refuses a later one.
inline constexpr std::int64_t StatusSchema = 1;

// The status with the writer's process and the instant of writing: what the file holds.
struct StatusRecord {
  std::int64_t Pid = 0;
  UtcMs Updated{};
  RunStatus Status{};

  bool operator==(const StatusRecord&) const = default;
};

}  // namespace vorel::service
