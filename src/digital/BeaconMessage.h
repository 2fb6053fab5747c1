#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "digital/DigitalMode.h"

namespace vorel::digital {

// The beacon message "CALL GRID DBM" of WSPR and FST4W, as checked and
// written in capitals.
struct BeaconMessage {
  std::string Call;   // a standard callsign, at most 6 characters
  std::string Grid;   // a 4-character Maidenhead locator
  std::int32_t Dbm = 0;
  friend bool operator==(const BeaconMessage&, const BeaconMessage&) = default;
};

inline constexpr std::int32_t MaxDbm = 60;

// Why a field cannot go into the message, in words for the person who typed
// it (without the value itself); empty when it can. Small letters are taken
// as capitals.
std::string CallProblem(std::string_view call);
std::string GridProblem(std::string_view grid);
std::string DbmProblem(std::int32_t dbm, DigitalMode mode);

// The callsign with its digit in the third place, six characters: a space in
// front when the digit is second (" K1ABC"), spaces after; nothing when
// CallProblem finds a fault.
std::optional<std::array<char, 6>> AlignedCall(std::string_view call);

struct MessageCheck {
  std::optional<BeaconMessage> Message;  // in capitals; nothing when a field has a problem
  std::string Problem;                   // the first field's problem, named ("callsign G4ABC/P: ...")
};
MessageCheck CheckBeaconMessage(std::string_view call, std::string_view grid, std::int32_t dbm, DigitalMode mode);

// "G4ABC IO91 37"
std::string MessageText(const BeaconMessage& message);

}  // namespace vorel::digital
