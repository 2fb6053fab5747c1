#pragma once

#include <memory>
#include <string>

#include "hw/IOutput.h"
#include "settings/AudioConfig.h"

namespace vorel::hw::audio {

// The port's lines beside the sound card: the tone is the signal, so one line
// of the port keys the transmitter's PTT for as long as a transmission goes
// on, and the other line works as without the sound card.
//
// The transmission is what the engine keys the transmitter for: in QRSS its
// PTT (from before the start identification to after the stop
// identification), in DFCW and FSKCW its transmit line; the key line on
// (the transmitter test's push key) counts too, so the tone never goes out
// without PTT.
//   PttLine  the PTT/DFCW line carries that PTT (no frequency select any more:
//            the tone carries the frequency); the key line keys as ever
//   KeyLine  the key line carries it; the PTT/DFCW line as ever
//   None     the lines as the engine switches them
// The digital beacon's key stands for "the symbols sound" on the sound
// card: no line of the port keys a carrier on it, so the key line is off
// (PttLine, None, which is also how a port without a sound card is wrapped)
// or the PTT (KeyLine).
// Every change that switches a line off goes to the port before any that
// switches one on, so PTT falls after the key and rises before it.
class AudioPttLines final : public IOutput {
 public:
  AudioPttLines(std::unique_ptr<IOutput> port, settings::AudioPtt ptt);

  std::string Name() const override { return FPort->Name(); }
  bool Open() override;
  std::string FailureReason() const override { return FPort->FailureReason(); }
  void TakeRunSettings(const settings::KeyerSettings& settings) noexcept override;
  LineResult SetKeyLine(bool on) noexcept override;
  LineResult SetPttLine(bool on) noexcept override;
  LineResult SetTransmitLine(bool on) noexcept override;
  LineResult CheckHeld() noexcept override { return FPort->CheckHeld(); }
  LineResult Close() noexcept override;

 private:
  bool Transmitting() const;
  LineResult Apply() noexcept;  // the port's two lines from the engine's three

  std::unique_ptr<IOutput> FPort;
  settings::AudioPtt FPtt;
  bool FDigital = false;
  bool FTwoFrequencies = false;  // DFCW or FSKCW: the PTT/DFCW line is the engine's frequency
  bool FKey = false;             // the engine's lines
  bool FPttLine = false;
  bool FTransmit = false;
  bool FKeyOut = false;  // the port's lines as last set
  bool FPttOut = false;
};

}  // namespace vorel::hw::audio
