#pragma once

#include <array>
#include <cstdint>

#include "digital/BeaconMessage.h"

namespace vorel::digital {

inline constexpr std::size_t Fst4wSymbolCount = 160;

// The 160 channel symbols (0..3) of an FST4W message, the same in every
// FST4W mode: the 50-bit payload and its CRC-24, LDPC(240,74), Gray mapping
// two bits a symbol, and the frame S1 D30 S2 D30 S1 D30 S2 D30 S1. The
// message must pass CheckBeaconMessage for FST4W (std::invalid_argument
// otherwise). The power goes as the nearest of the 0/3/7 steps the decoders
// show.
std::array<std::uint8_t, Fst4wSymbolCount> Fst4wSymbols(const BeaconMessage& message);

// The payload's power field: round(dBm * 0.3), which decoders show as round(p5 * 10 / 3).
std::uint32_t Fst4wPowerField(std::int32_t dbm);

}  // namespace vorel::digital
