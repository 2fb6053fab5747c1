/*
 * Checks the configured message and then the tone settings, returning a null signal with the
 * reason at the first failure, before any symbols are computed or a signal is allocated.
 */
#include "hw/audio/BeaconSignal.h"

#include <vector>

#include "digital/ChannelSymbols.h"

namespace vorel::hw::audio {

BeaconSignal BuildBeaconSignal(const settings::DigitalConfig& digital, const settings::AudioConfig& audio,
                               std::int32_t sampleRate) {
  const std::optional<digital::BeaconMessage> message = digital.Message();
  // Only the first recorded problem is passed on; the fixed sentence covers a missing message with
  // an empty problem list, where front() would be undefined.
  if (!message)
    return {nullptr, digital.Problems.empty() ? "the [digital] message cannot be sent" : digital.Problems.front()};
  const digital::DigitalSignalSettings settings{sampleRate, digital.AudioHz(), audio.Level};
  if (std::string problem = digital::SignalProblem(digital.Mode, settings); !problem.empty()) return {nullptr, problem};
  const std::vector<std::uint8_t> symbols = digital::ChannelSymbols(digital.Mode, *message);
  return {std::make_shared<const digital::DigitalSignal>(digital.Mode, symbols, settings), {}};
}

}  // namespace vorel::hw::audio
