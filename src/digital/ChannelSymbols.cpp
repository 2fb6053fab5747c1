#include "digital/ChannelSymbols.h"

#include "digital/Fst4wEncoder.h"
#include "digital/WsprEncoder.h"

namespace vorel::digital {

std::vector<std::uint8_t> ChannelSymbols(DigitalMode mode, const BeaconMessage& message) {
  if (IsWspr(mode)) {
    const auto symbols = WsprSymbols(message);
    return {symbols.begin(), symbols.end()};
  }
  const auto symbols = Fst4wSymbols(message);
  return {symbols.begin(), symbols.end()};
}

}  // namespace vorel::digital
