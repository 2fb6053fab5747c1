/*
 * Turns a beacon message into WSPR-2 channel symbols in one pass: check, pack into 50 bits,
 * convolve, interleave, then merge with the sync bits. The packing helpers test no ranges, so they
 * rely on the check that runs first and throws on a bad message. Nothing is kept between calls.
 */
#include "digital/WsprEncoder.h"

#include <bit>
#include <stdexcept>
#include <string_view>

namespace vorel::digital {

namespace {

// Sync bit of each channel symbol, in order.
constexpr std::string_view SyncVector =
    "110000001000111000100101111000000010010100000010110011010001101000011010101010010010110001101010"
    "001000001001001110110011010001110000010100110000000110101100011000";
static_assert(SyncVector.size() == WsprSymbolCount);

constexpr std::uint32_t PolynomialA = 0xF2D05351;
constexpr std::uint32_t PolynomialB = 0xE4613C47;
constexpr int SourceBits = 50;
constexpr int TailBits = 31;  // zeros that flush the 32-bit register

std::uint32_t CallValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0');
  if (c >= 'A' && c <= 'Z') return static_cast<std::uint32_t>(c - 'A' + 10);
  return 36;  // space
}

std::uint32_t LetterValue(char c) { return c == ' ' ? 26 : static_cast<std::uint32_t>(c - 'A'); }

// 28 bits.
std::uint32_t PackCall(const std::array<char, 6>& call) {
  // Mixed radix, one step a character. The largest result, a space, Z, 9 and three spaces, is
  // 262177559, below 2^28. A space in the second place would carry into the first.
  std::uint32_t n = CallValue(call[0]);
  n = n * 36 + CallValue(call[1]);
  n = n * 10 + CallValue(call[2]);
  for (std::size_t i = 3; i < 6; ++i) n = 27 * n + LetterValue(call[i]);
  return n;
}

// 22 bits.
std::uint32_t PackGridAndPower(const std::string& grid, std::int32_t dbm) {
  const auto l1 = static_cast<std::uint32_t>(grid[0] - 'A');
  const auto l2 = static_cast<std::uint32_t>(grid[1] - 'A');
  const auto l3 = static_cast<std::uint32_t>(grid[2] - '0');
  const auto l4 = static_cast<std::uint32_t>(grid[3] - '0');
  // IO91 at 37 dBm: (179 - 80 - 9) * 180 + 140 + 1 = 16341, and 16341 * 128 + 37 + 64 = 2091749.
  // dbm + 64 must stay within 0..127 or it spills into the locator.
  const std::uint32_t locator = (179 - 10 * l1 - l3) * 180 + 10 * l2 + l4;
  return locator * 128 + static_cast<std::uint32_t>(dbm) + 64;
}

std::uint8_t ReverseByte(std::uint32_t i) {
  std::uint8_t j = 0;
  for (int bit = 0; bit < 8; ++bit) j = static_cast<std::uint8_t>(j << 1 | static_cast<int>((i >> bit) & 1));
  return j;
}

}  // namespace

std::array<std::uint8_t, WsprSymbolCount> WsprSymbols(const BeaconMessage& message) {
  const MessageCheck checked = CheckBeaconMessage(message.Call, message.Grid, message.Dbm, DigitalMode::Wspr2);
  if (!checked.Message) throw std::invalid_argument("WSPR-2 cannot carry the message: " + checked.Problem);
  const BeaconMessage& m = *checked.Message;

  const std::uint64_t source = std::uint64_t{PackCall(*AlignedCall(m.Call))} << 22 | PackGridAndPower(m.Grid, m.Dbm);
  std::array<std::uint8_t, WsprSymbolCount> coded{};
  std::uint32_t reg = 0;
  std::size_t out = 0;
  for (int i = 0; i < SourceBits + TailBits; ++i) {
    // Most significant source bit first, then the zeros; 81 steps of two parity bits fill the 162
    // places exactly.
    const auto bit = i < SourceBits ? static_cast<std::uint32_t>(source >> (SourceBits - 1 - i) & 1) : 0u;
    reg = reg << 1 | bit;
    coded[out++] = static_cast<std::uint8_t>(std::popcount(reg & PolynomialA) & 1);
    coded[out++] = static_cast<std::uint8_t>(std::popcount(reg & PolynomialB) & 1);
  }

  std::array<std::uint8_t, WsprSymbolCount> interleaved{};
  std::size_t p = 0;
  // Counter 1 reverses to 128, which takes coded[1]; 3 reverses to 192, past the end, and uses up
  // no coded bit. Reversal maps 0..255 one to one, so no place is filled twice.
  for (std::uint32_t i = 0; i < 256 && p < WsprSymbolCount; ++i) {
    const std::uint8_t j = ReverseByte(i);
    if (j < WsprSymbolCount) interleaved[j] = coded[p++];
  }

  std::array<std::uint8_t, WsprSymbolCount> symbols{};
  // Sync is the low bit and data the high one: sync 1 with data 1 gives 3.
  for (std::size_t n = 0; n < WsprSymbolCount; ++n)
    symbols[n] = static_cast<std::uint8_t>((SyncVector[n] - '0') + 2 * interleaved[n]);
  return symbols;
}

}  // namespace vorel::digital
