/*
 * Works out the port's two lines from the engine's three. Each line call stores its value and runs
 * Apply, which computes both outputs afresh and writes them to the port; with AudioPtt::None the
 * key and PTT calls go straight to the port. TakeRunSettings must come before the lines are
 * switched, since the mode it stores decides which line counts as transmitting.
 */
#include "hw/audio/AudioPttLines.h"

namespace vorel::hw::audio {

namespace {
// Both results are in when this picks, so a failed first call does not hold back the second; the
// first failure is the one reported.
LineResult Either(LineResult first, LineResult second) { return first.Ok() ? second : first; }
}  // namespace

AudioPttLines::AudioPttLines(std::unique_ptr<IOutput> port, settings::AudioPtt ptt)
    : FPort(std::move(port)), FPtt(ptt) {}

bool AudioPttLines::Open() {
  // A stale FKeyOut or FPttOut would make Apply skip the first switch-on after the port opened.
  FKey = FPttLine = FTransmit = FKeyOut = FPttOut = false;
  return FPort->Open();  // every line off
}

void AudioPttLines::TakeRunSettings(const settings::KeyerSettings& settings) noexcept {
  FDigital = settings.DigitalChosen();
  FTwoFrequencies = !FDigital && (settings.DfcwMode || settings.Fskcw());
  FPort->TakeRunSettings(settings);
}

bool AudioPttLines::Transmitting() const { return FKey || (FTwoFrequencies ? FTransmit : FPttLine); }

LineResult AudioPttLines::Apply() noexcept {
  const bool tx = Transmitting();
  const bool key = FPtt == settings::AudioPtt::PttLine ? FKey && !FDigital : tx;
  const bool ptt = FPtt == settings::AudioPtt::PttLine ? tx : FPttLine;
  // A line going off is always written, so a switch-off reaches the port
  // whatever it was told before; one staying on is left alone.
  LineResult result;
  const auto off = [&](bool wanted, bool& out, LineResult (IOutput::*line)(bool) noexcept) {
    if (wanted) return;
    result = Either(std::move(result), (FPort.get()->*line)(false));
    out = false;
  };
  const auto on = [&](bool wanted, bool& out, LineResult (IOutput::*line)(bool) noexcept) {
    if (!wanted || out) return;
    result = Either(std::move(result), (FPort.get()->*line)(true));
    out = true;
  };
  // With PttLine in QRSS, the key falling while PTT stays writes only key off; PTT falling after
  // it writes key off again, then PTT off.
  off(key, FKeyOut, &IOutput::SetKeyLine);
  off(ptt, FPttOut, &IOutput::SetPttLine);
  on(ptt, FPttOut, &IOutput::SetPttLine);
  on(key, FKeyOut, &IOutput::SetKeyLine);
  return result;
}

LineResult AudioPttLines::SetKeyLine(bool on) noexcept {
  if (FPtt == settings::AudioPtt::None) return FPort->SetKeyLine(on && !FDigital);
  FKey = on;
  return Apply();
}

LineResult AudioPttLines::SetPttLine(bool on) noexcept {
  if (FPtt == settings::AudioPtt::None) return FPort->SetPttLine(on);
  FPttLine = on;
  return Apply();
}

LineResult AudioPttLines::SetTransmitLine(bool on) noexcept {
  if (FPtt == settings::AudioPtt::None) return LineOk();
  FTransmit = on;
  return Apply();
}

LineResult AudioPttLines::Close() noexcept {
  FKey = FPttLine = FTransmit = FKeyOut = FPttOut = false;
  return FPort->Close();  // its lines fall first
}

}  // namespace vorel::hw::audio
