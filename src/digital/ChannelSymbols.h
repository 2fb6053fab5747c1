#pragma once

#include <cstdint>
#include <vector>

#include "digital/BeaconMessage.h"
#include "digital/DigitalMode.h"

namespace vorel::digital {

// The channel symbols the mode sends for the message: WSPR-2's 162 or
// FST4W's 160, each 0..3. The message must pass CheckBeaconMessage for the
// mode (std::invalid_argument otherwise).
std::vector<std::uint8_t> ChannelSymbols(DigitalMode mode, const BeaconMessage& message);

}  // namespace vorel::digital
