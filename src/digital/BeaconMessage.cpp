/*
 * Checks the three fields of a beacon message and puts them in the capital form the encoders pack.
 * CheckBeaconMessage asks about callsign, locator and power in that order and stops at the first
 * problem, an empty string meaning there is none. CallProblem leaves the shape of the callsign to
 * AlignedCall, so a call that passes the check can also be aligned when it is packed. No state is
 * kept between calls.
 */
#include "digital/BeaconMessage.h"

#include <algorithm>
#include <cctype>

namespace vorel::digital {

namespace {

std::string Upper(std::string_view text) {
  std::string upper(text);
  // The parameter is unsigned char because std::toupper is undefined for the negative values a
  // plain char may hold.
  std::ranges::transform(upper, upper.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return upper;
}

bool Digit(char c) { return c >= '0' && c <= '9'; }
bool Letter(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

std::optional<std::array<char, 6>> AlignedCall(std::string_view call) {
  const std::string upper = Upper(call);
  if (upper.size() < 2 || upper.size() > 6 || upper.find(' ') != std::string::npos) return std::nullopt;
  // A digit in second place moves to the third behind a leading space: "K1ABC" becomes " K1ABC",
  // while "2E0ABC" stays as it is.
  std::string aligned = Digit(upper[1]) ? " " + upper : upper;
  // Six characters with the digit second, such as "K1ABCD", have grown to seven and do not fit.
  if (aligned.size() > 6) return std::nullopt;
  aligned.resize(6, ' ');
  // Place 1: space, digit or letter; 2: digit or letter; 3: the digit; 4-6:
  // letters, then trailing spaces. At least one letter follows the digit, as
  // in every callsign: the decoders take "K9" for free text, not a call.
  const bool shape = (aligned[0] == ' ' || Digit(aligned[0]) || Letter(aligned[0])) &&
                     (Digit(aligned[1]) || Letter(aligned[1])) && Digit(aligned[2]) && Letter(aligned[3]);
  if (!shape) return std::nullopt;
  bool padding = false;
  // "K1A" has become " K1A  " and passes; "K1A2" is refused for the digit in place 5.
  for (std::size_t i = 3; i < 6; ++i) {
    if (aligned[i] == ' ')
      padding = true;
    else if (!Letter(aligned[i]) || padding)
      return std::nullopt;
  }
  std::array<char, 6> result{};
  std::ranges::copy(aligned, result.begin());
  return result;
}

std::string CallProblem(std::string_view call) {
  if (call.empty()) return "no callsign";
  // Tested before the length, so that "G4ABC/P" with its seven characters is told about the
  // stroke.
  if (call.find('/') != std::string_view::npos)
    return "a callsign with \"/\" (a prefix or suffix) needs a compound-call message, which this beacon "
           "message cannot carry: give the callsign without it";
  if (call.size() > 6) return "more than 6 characters: the beacon message carries only a standard callsign";
  if (!AlignedCall(call))
    return "not a standard callsign: one or two characters, a digit, then one to three letters (G4ABC, 2E0ABC)";
  return {};
}

std::string GridProblem(std::string_view grid) {
  const std::string upper = Upper(grid);
  // The size test must come first: substr(4) throws on a text shorter than four characters.
  if (upper.size() == 6 && std::ranges::all_of(upper.substr(4), Letter))
    return "the beacon message carries the 4-character locator only (IO91 of IO91WM)";
  const bool shape = upper.size() == 4 && upper[0] >= 'A' && upper[0] <= 'R' && upper[1] >= 'A' &&
                     upper[1] <= 'R' && Digit(upper[2]) && Digit(upper[3]);
  if (!shape) return "not a 4-character Maidenhead locator: two letters A to R, two digits (IO91)";
  return {};
}

std::string DbmProblem(std::int32_t dbm, DigitalMode mode) {
  if (dbm < 0 || dbm > MaxDbm) return "the power is 0 to 60 dBm";
  // The range test above leaves no negative value, so the remainder is the last digit: 37 passes,
  // 35 is refused for WSPR but accepted for FST4W.
  if (IsWspr(mode) && dbm % 10 != 0 && dbm % 10 != 3 && dbm % 10 != 7)
    return "WSPR carries only powers ending in 0, 3 or 7 dBm";
  return {};
}

MessageCheck CheckBeaconMessage(std::string_view call, std::string_view grid, std::int32_t dbm, DigitalMode mode) {
  if (std::string problem = CallProblem(call); !problem.empty())
    return {std::nullopt, "callsign " + std::string(call) + ": " + problem};
  if (std::string problem = GridProblem(grid); !problem.empty())
    return {std::nullopt, "locator " + std::string(grid) + ": " + problem};
  if (std::string problem = DbmProblem(dbm, mode); !problem.empty())
    return {std::nullopt, "power " + std::to_string(dbm) + " dBm: " + problem};
  return {BeaconMessage{Upper(call), Upper(grid), dbm}, {}};
}

std::string MessageText(const BeaconMessage& message) {
  return message.Call + " " + message.Grid + " " + std::to_string(message.Dbm);
}

}  // namespace vorel::digital
