#pragma once

#include <cstdint>
#include <vector>

#include "digital/BeaconMessage.h"
#include "digital/DigitalMode.h"

namespace vorel::digital {

// The SymbolCount(mode) channel symbols (0..3) of the message in the mode's
// code: WsprSymbols or Fst4wSymbols. The message must pass
// CheckBeaconMessage for the mode (std::invalid_argument otherwise).
std::vector<std::uint8_t> ChannelSymbols(DigitalMode mode, const BeaconMessage& message);

}  // namespace vorel::digital
