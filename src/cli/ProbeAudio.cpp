// The audio part of vorel-cli probe: PortAudio's output devices. Listing
// them opens no stream, so nothing sounds.

#include "cli/ProbeAudio.h"

#include <cmath>

#include "hw/audio/AudioDevices.h"
#include "settings/AudioConfig.h"

namespace vorel::cli {

void PrintAudioDevices(CommandContext& c) {
  const settings::AudioReading reading = settings::ReadAudioChecked(c.Side);
  const settings::AudioConfig& audio = reading.Audio;
  const hw::audio::AudioDeviceList list = hw::audio::ListAudioDevices();
  c.Out << "Audio outputs ([audio] output=default or a name below):\n";
  if (!list.Problem.empty()) c.Out << "  PortAudio: " << list.Problem << '\n';
  if (list.Problem.empty() && list.Devices.empty()) c.Out << "  none found\n";
  bool named = audio.Output == "none" || audio.Output == "default";
  for (const hw::audio::AudioDevice& d : list.Devices) {
    named = named || d.Name == audio.Output;
    c.Out << "  " << d.Name << "  (" << d.HostApi << ", " << d.Channels << " ch, "
          << std::lround(d.DefaultRate) << " Hz" << (d.Default ? ", default" : "") << ")\n";
  }
  c.Out << "  [audio] output=" << audio.Output << (named ? "" : ": no such device") << ", tone "
        << settings::FormatCentiHz(audio.ToneCentiHz) << " Hz, shift " << settings::FormatCentiHz(audio.ShiftCentiHz)
        << " Hz, ramp " << audio.RampMs << " ms, glide " << audio.GlideMs << " ms, level " << audio.Level << '\n';
  // What cannot sound is named; nothing is sent until it is mended.
  for (const settings::AudioProblem& p : reading.Problems)
    c.Out << "  " << settings::AudioProblemText(c.SideConfigPath.string(), p) << '\n';
}

}  // namespace vorel::cli
