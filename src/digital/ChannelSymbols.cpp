/*
 * Picks the encoder by mode and copies its symbols into a vector, so that both kinds share one
 * return type.
 */
#include "digital/ChannelSymbols.h"

#include "digital/Fst4wEncoder.h"
#include "digital/WsprEncoder.h"

namespace vorel::digital {

std::vector<std::uint8_t> ChannelSymbols(DigitalMode mode, const BeaconMessage& message) {
  if (IsWspr(mode)) {
    const auto s = WsprSymbols(message);
    return {s.begin(), s.end()};
  }
  const auto s = Fst4wSymbols(message);
  return {s.begin(), s.end()};
}

}  // namespace vorel::digital
