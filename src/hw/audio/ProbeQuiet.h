#pragma once

namespace vorel::hw::audio {

// While it lives, the sound libraries keep their probing to themselves:
// PortAudio's start looks at every device ALSA's configuration names and at a
// JACK server, and both fill stderr with lines about cards this machine does
// not have and a server nobody runs. ALSA's handler is set to one that drops
// the messages, and stderr points at /dev/null (JACK's client library writes
// there directly); both are put back at the end. Only around PortAudio's
// initialisation and stream opening, never around anything else's output.
class ProbeQuiet {
 public:
  ProbeQuiet();
  ~ProbeQuiet();
  ProbeQuiet(const ProbeQuiet&) = delete;
  ProbeQuiet& operator=(const ProbeQuiet&) = delete;

 private:
  int FSavedStderr = -1;
};

}  // namespace vorel::hw::audio
