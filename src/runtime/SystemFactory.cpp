#include "runtime/SystemFactory.h"

#include "hw/audio/AudioOutput.h"
#include "hw/audio/AudioPttLines.h"
#include "hw/cat/CatPtt.h"
#include "hw/lines/GpioLines.h"
#include "hw/lines/PortLines.h"
#include "hw/tone/Speaker.h"
#include "hw/tone/ToneOutput.h"
#include "runtime/KeyingThread.h"
#include "runtime/QtRuntimeTimer.h"

namespace vorel::runtime {

namespace {

// The speaker's rules over the tone device it owns.
class OwnedSpeaker final : public hw::ISpeaker {
 public:
  OwnedSpeaker(hw::tone::ToneOutput output, hw::IClock& clock, hw::ISleeper& sleeper)
      : FOutput(std::move(output)), FSpeaker(*FOutput.Backend, clock, sleeper) {}
  hw::LineResult SpeakerTone(std::uint16_t hz, std::int16_t ms) override { return FSpeaker.SpeakerTone(hz, ms); }
  hw::LineResult SpeakerOff() noexcept override { return FSpeaker.SpeakerOff(); }
  hw::LineResult SpeakerChime() override { return FSpeaker.SpeakerChime(); }

 private:
  hw::tone::ToneOutput FOutput;
  hw::tone::Speaker FSpeaker;  // after the device: it goes silent before the device closes
};

}  // namespace

std::unique_ptr<hw::IOutput> SystemFactory::NewPort(const settings::PortRef& port,
                                                    const settings::SideConfig& config) {
  std::unique_ptr<hw::IOutput> lines;
  if (port.Gpio()) lines = hw::lines::GpioLinesFromConfig(config);
  else lines = std::make_unique<hw::lines::PortLines>(port, config, FDevices, FDevicesSetIn);
  // Beside the sound card one of the port's lines keys the transmitter's PTT;
  // and the digital beacon keys no carrier on the key line, with a sound card
  // or without one (where its key would be all there is to its symbols).
  const settings::AudioConfig audio = settings::ReadAudioConfig(config);
  const settings::AudioPtt ptt = audio.Enabled() ? audio.Ptt : settings::AudioPtt::None;
  return std::make_unique<hw::audio::AudioPttLines>(std::move(lines), ptt);
}

std::vector<std::unique_ptr<hw::IOutput>> SystemFactory::NewOutputs(const settings::SideConfig& config) {
  std::vector<std::unique_ptr<hw::IOutput>> outputs;
  // The runtime switches the lines "now", so the tone leaves the card late by
  // the device latency (about 0.15 s) against the port's lines. A keying
  // thread that knows its switchings ahead can schedule them on the
  // AudioOutput AudioOutput::LeadTimeNs early and the tone is on time.
  const settings::AudioConfig audio = settings::ReadAudioConfig(config);
  if (audio.Enabled()) outputs.push_back(std::make_unique<hw::audio::AudioOutput>(audio));
  if (auto rig = hw::cat::CatPttFromConfig(config)) outputs.push_back(std::move(rig));
  return outputs;
}

ToneSource SystemFactory::NewTone(const settings::SideConfig& config) {
  hw::tone::ToneOutput output = hw::tone::OpenToneOutput(config.SoundOutput());
  std::string problem = std::move(output.Problem);
  return {std::make_unique<OwnedSpeaker>(std::move(output), FClock, FClock), std::move(problem)};
}

std::unique_ptr<IRuntimeTimer> SystemFactory::NewTimer() { return std::make_unique<QtRuntimeTimer>(FClock); }

std::unique_ptr<IKeyingExecutor> SystemFactory::NewExecutor() {
  return std::make_unique<KeyingThread>([this](std::uint32_t tickMs) { return MonotonicNsOfTick(tickMs); });
}

}  // namespace vorel::runtime
