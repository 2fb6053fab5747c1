/*
 * Lists the output devices by starting PortAudio, copying what it reports and shutting it down
 * again.
 */
#include "hw/audio/AudioDevices.h"

#include <portaudio.h>

#include "hw/audio/ProbeQuiet.h"

namespace vorel::hw::audio {

AudioDeviceList ListAudioDevices() {
  AudioDeviceList list;
  const ProbeQuiet quiet;
  // Pa_Terminate pairs only with a successful start, so this return skips it.
  if (const PaError error = Pa_Initialize(); error != paNoError) {
    list.Problem = Pa_GetErrorText(error);
    return list;
  }
  const PaDeviceIndex defaultOutput = Pa_GetDefaultOutputDevice();
  for (PaDeviceIndex i = 0; i < Pa_GetDeviceCount(); ++i) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
    if (info == nullptr || info->maxOutputChannels <= 0) continue;
    const PaHostApiInfo* api = Pa_GetHostApiInfo(info->hostApi);
    // Name and HostApi are copied into strings because PortAudio's records end with Pa_Terminate.
    list.Devices.push_back({info->name, api != nullptr ? api->name : "", info->maxOutputChannels,
                            info->defaultSampleRate, i == defaultOutput});
  }
  Pa_Terminate();
  return list;
}

}  // namespace vorel::hw::audio
