#pragma once

#include <cstdint>
#include <vector>

#include "digital/BeaconMessage.h"
#include "digital/DigitalMode.h"

namespace vorel::digital {

// The channel symbols (0..3, SymbolCount(mode) of them) that carry the message in the mode.
std::vector<std::uint8_t> ChannelSymbols(DigitalMode mode, const BeaconMessage& message);

}  // namespace vorel::digital
