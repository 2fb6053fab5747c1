#pragma once

#include <array>
#include <cstdint>

namespace vorel::digital {

inline constexpr std::size_t Fst4wMessageBits = 74;  // 50 payload bits and the CRC-24
inline constexpr std::size_t Fst4wCodewordBits = 240;

// The LDPC(240,74) codeword of FST4W: the 74 message bits (0 or 1 each, in
// order), then the 166 parity bits of the protocol's generator.
std::array<std::uint8_t, Fst4wCodewordBits> Fst4wCodeword(const std::array<std::uint8_t, Fst4wMessageBits>& message);

}  // namespace vorel::digital
