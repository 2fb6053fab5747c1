#pragma once

#include <cstdint>
#include <string>

#include "hw/audio/ToneGenerator.h"
#include "settings/AudioConfig.h"
#include "settings/DigitalConfig.h"

namespace vorel::hw::audio {

// The digital beacon of [digital] at [audio] level and a sample rate: the
// signal the sound card plays and render writes, or why it cannot be built
// (a [digital] problem, tones that do not fit the rate), in words for the
// operator.
struct BeaconSignal {
  SharedDigitalSignal Signal;
  std::string Problem;
};
BeaconSignal BuildBeaconSignal(const settings::DigitalConfig& digital, const settings::AudioConfig& audio,
                               std::int32_t sampleRate);

}  // namespace vorel::hw::audio
