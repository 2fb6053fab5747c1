#pragma once

#include <array>
#include <cstdint>

#include "digital/BeaconMessage.h"

namespace vorel::digital {

inline constexpr std::size_t WsprSymbolCount = 162;

// The 162 channel symbols (0..3) of a WSPR-2 message: 50 source bits, the
// rate-1/2 convolutional code of constraint length 32, the bit-reversal
// interleaver and the sync vector. The message must pass CheckBeaconMessage
// for WSPR-2 (std::invalid_argument otherwise).
std::array<std::uint8_t, WsprSymbolCount> WsprSymbols(const BeaconMessage& message);

}  // namespace vorel::digital
