/*
 * Turns a beacon message into the tones of an FST4W transmission. Fst4wSymbols checks the message
 * again, packs callsign, locator and power into 50 bits and appends a 24-bit CRC. Fst4wCodeword
 * extends these to the codeword, whose bits are taken in pairs as Gray-coded tones. The tones are
 * then sent in four blocks with synchronisation groups before, between and after them.
 */
#include "digital/Fst4wEncoder.h"

#include <stdexcept>
#include <string_view>

#include "digital/Fst4wLdpc.h"

namespace vorel::digital {

namespace {

constexpr std::size_t PayloadBits = 50;
constexpr std::size_t CrcBits = 24;
constexpr std::uint32_t CrcPolynomial = 0x100065B;  // x^24 + ..., 25 bits
// Standard callsigns come after the special tokens and the 22-bit hashes.
constexpr std::uint32_t CallOffset = 2'063'592 + 4'194'304;

constexpr std::array<std::uint8_t, 8> SyncS1 = {0, 1, 3, 2, 1, 0, 2, 3};
constexpr std::array<std::uint8_t, 8> SyncS2 = {2, 3, 1, 0, 3, 2, 0, 1};
constexpr std::size_t DataBlock = 30;

// A character missing from the alphabet would give npos cut to 32 bits, so the callers must pass
// only checked text.
std::uint32_t IndexIn(std::string_view alphabet, char c) {
  return static_cast<std::uint32_t>(alphabet.find(c));
}

// A mixed-radix number: each step multiplies by the alphabet size of the place it adds. The
// largest call gives 37 * 36 * 10 * 27^3 - 1, which with CallOffset is 2^28 - 1 and just fits the
// 28-bit field.
std::uint32_t PackCall(const std::array<char, 6>& call) {
  constexpr std::string_view A1 = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  constexpr std::string_view A2 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  constexpr std::string_view A3 = "0123456789";
  constexpr std::string_view A4 = " ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::uint32_t n = IndexIn(A1, call[0]);
  n = n * 36 + IndexIn(A2, call[1]);
  n = n * 10 + IndexIn(A3, call[2]);
  for (std::size_t i = 3; i < 6; ++i) n = n * 27 + IndexIn(A4, call[i]);
  return CallOffset + n;
}

// IO91 gives (8 * 18 + 14) * 100 + 91 = 15891. The largest, RR99, gives 32399, which fits in 15
// bits.
std::uint32_t PackGrid(const std::string& grid) {
  const auto l1 = static_cast<std::uint32_t>(grid[0] - 'A');
  const auto l2 = static_cast<std::uint32_t>(grid[1] - 'A');
  return (l1 * 18 + l2) * 100 + static_cast<std::uint32_t>(grid[2] - '0') * 10 +
         static_cast<std::uint32_t>(grid[3] - '0');
}

// The remainder of the bits followed by 24 zeros, divided by the polynomial.
std::uint32_t Crc24(const std::array<std::uint8_t, PayloadBits>& bits) {
  std::uint32_t remainder = 0;
  for (std::size_t i = 0; i < PayloadBits + CrcBits; ++i) {
    remainder = remainder << 1 | (i < PayloadBits ? bits[i] : 0u);
    // The polynomial's own top bit clears bit 24, so the remainder is below 2^24 again before the
    // next shift.
    if (remainder & (1u << CrcBits)) remainder ^= CrcPolynomial;
  }
  return remainder;
}

// Neighbouring tones differ in one bit (tones 0 to 3 stand for 00, 01, 11, 10), so taking a tone
// for its neighbour spoils only one bit of the pair.
std::uint8_t Gray(std::uint8_t high, std::uint8_t low) {
  constexpr std::uint8_t Map[4] = {0, 1, 3, 2};  // 00, 01, 10, 11
  return Map[high << 1 | low];
}

}  // namespace

// Three tenths of the power, rounded to the nearest whole number: 37 dBm gives 116 / 10 = 11, and
// 60 dBm gives 18, within the five bits.
std::uint32_t Fst4wPowerField(std::int32_t dbm) { return static_cast<std::uint32_t>((dbm * 3 + 5) / 10); }

std::array<std::uint8_t, Fst4wSymbolCount> Fst4wSymbols(const BeaconMessage& message) {
  // Any FST4W mode would do here, since DbmProblem only tells WSPR from the rest. Passing also
  // ensures that AlignedCall below returns a value.
  const MessageCheck checked = CheckBeaconMessage(message.Call, message.Grid, message.Dbm, DigitalMode::Fst4w120);
  if (!checked.Message) throw std::invalid_argument("FST4W cannot carry the message: " + checked.Problem);
  const BeaconMessage& m = *checked.Message;

  // n28, igrid4 (15 bits), p5 (5 bits), two zero bits.
  const std::uint64_t payload = (std::uint64_t{PackCall(*AlignedCall(m.Call))} << 22) |
                                (std::uint64_t{PackGrid(m.Grid)} << 7) | (std::uint64_t{Fst4wPowerField(m.Dbm)} << 2);
  std::array<std::uint8_t, PayloadBits> payloadBits{};
  // The highest bit goes first, in the payload as in the CRC below; the CRC is computed over this
  // order.
  for (std::size_t i = 0; i < PayloadBits; ++i)
    payloadBits[i] = static_cast<std::uint8_t>(payload >> (PayloadBits - 1 - i) & 1);

  std::array<std::uint8_t, Fst4wMessageBits> messageBits{};
  for (std::size_t i = 0; i < PayloadBits; ++i) messageBits[i] = payloadBits[i];
  const std::uint32_t crc = Crc24(payloadBits);
  for (std::size_t i = 0; i < CrcBits; ++i)
    messageBits[PayloadBits + i] = static_cast<std::uint8_t>(crc >> (CrcBits - 1 - i) & 1);

  const auto codeword = Fst4wCodeword(messageBits);
  std::array<std::uint8_t, Fst4wCodewordBits / 2> data{};
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = Gray(codeword[2 * i], codeword[2 * i + 1]);

  std::array<std::uint8_t, Fst4wSymbolCount> symbols{};
  std::size_t out = 0;
  const auto put = [&](auto first, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) symbols[out++] = first[i];
  };
  // Each round writes 8 + 30 symbols, SyncS1 leading the even blocks and SyncS2 the odd ones; with
  // the closing SyncS1 that makes 4 * 38 + 8 = 160.
  for (std::size_t block = 0; block < 4; ++block) {
    put((block % 2 == 0 ? SyncS1 : SyncS2).begin(), SyncS1.size());
    put(data.begin() + static_cast<std::ptrdiff_t>(block * DataBlock), DataBlock);
  }
  put(SyncS1.begin(), SyncS1.size());
  return symbols;
}

}  // namespace vorel::digital
