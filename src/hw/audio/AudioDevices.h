#pragma once

#include <string>
#include <vector>

namespace vorel::hw::audio {

struct AudioDevice {
  std::string Name;     // as [audio] output= names it
  std::string HostApi;  // "ALSA", "JACK Audio Connection Kit"
  int Channels = 0;
  double DefaultRate = 0;
  bool Default = false;  // what output=default plays on
};

struct AudioDeviceList {
  std::vector<AudioDevice> Devices;
  std::string Problem;  // PortAudio's words when it could not look; empty otherwise
};

// The output devices PortAudio finds. Listing opens no stream.
AudioDeviceList ListAudioDevices();

}  // namespace vorel::hw::audio
