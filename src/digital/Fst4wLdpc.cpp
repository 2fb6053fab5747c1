#include "digital/Fst4wLdpc.h"

#include <string_view>

namespace vorel::digital {

namespace {

constexpr std::size_t ParityBits = Fst4wCodewordBits - Fst4wMessageBits;

// Row i: parity bit i is the XOR of the message bits set in it; each hex
// digit holds four message bits, most significant first.
constexpr std::string_view GeneratorRows[] = {
#include "Fst4wGenerator.inc"
};
static_assert(std::size(GeneratorRows) == ParityBits);

constexpr int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

constexpr bool RowBit(std::string_view row, std::size_t bit) {
  return (HexValue(row[bit / 4]) >> (3 - bit % 4) & 1) != 0;
}

}  // namespace

std::array<std::uint8_t, Fst4wCodewordBits> Fst4wCodeword(const std::array<std::uint8_t, Fst4wMessageBits>& message) {
  std::array<std::uint8_t, Fst4wCodewordBits> codeword{};
  for (std::size_t j = 0; j < Fst4wMessageBits; ++j) codeword[j] = message[j];
  for (std::size_t i = 0; i < ParityBits; ++i) {
    std::uint8_t parity = 0;
    for (std::size_t j = 0; j < Fst4wMessageBits; ++j)
      if (RowBit(GeneratorRows[i], j)) parity ^= message[j];
    codeword[Fst4wMessageBits + i] = parity;
  }
  return codeword;
}

}  // namespace vorel::digital
