// The live view under the controls: the lines as switched, when the text
// ends, the next start, the clock with its zone and its health.
#include <algorithm>

#include "core/Timing.h"
#include "engine/NextStart.h"
#include "hw/ClockHealth.h"
#include "transmit/LiveFacts.h"
#include "transmit/TKeyForm.h"

namespace vorel::transmit {

bool TKeyForm::LiveViewShown() const {
  return EngineMode();
}

void TKeyForm::LinesBack() {
  FLinesFailed = false;
  RefreshLiveView();
  if (OnLinesBack) OnLinesBack();
}

int TKeyForm::LiveViewWidth() const {
  const QFontMetrics metrics(LiveView.fontMetrics());
  QString health;
  for (const hw::ClockHealthState& state :
       {hw::ClockHealthState{}, hw::ClockHealthState{.Known = true},
        hw::ClockHealthState{.Known = true, .Synchronised = true, .EstimatedErrorUs = 999'000}}) {
    const QString text = QString::fromStdString(hw::DescribeClockHealth(state));
    if (metrics.horizontalAdvance(text) > metrics.horizontalAdvance(health)) health = text;
  }
  constexpr std::int32_t LastSecond = 86'399'000;
  return LiveView.WidthFor({QString::fromStdString(TextEndsText(LastSecond / 2, 0)),
                            QString::fromStdString(NextStartText(LastSecond, 0)),
                            QString::fromStdString(ClockText(LastSecond, false)), health});
}

void TKeyForm::RefreshLiveView() {
  if (!LiveViewShown()) return;
  const std::int32_t now = FRuntime.TimeOfDayMs();
  // The lines from the outputs' own record, safe whichever thread keys them.
  const auto lamp = [this](bool on) {
    if (FLinesFailed) return LampState::Failed;
    return on ? LampState::On : LampState::Off;
  };
  LiveView.SetLamps(lamp(FRuntime.KeyLineOn()), lamp(FRuntime.PttLineOn()));
  LiveView.SetClock(QString::fromStdString(ClockText(now, FClockIsUtc)));
  // The kernel is asked once a second, as the clock shown turns over.
  if (now / 1000 != FHealthSecond) {
    FHealthSecond = now / 1000;
    const hw::ClockHealthState health = FRuntime.ClockHealth();
    LiveView.SetHealth(QString::fromStdString(hw::DescribeClockHealth(health)), health.Known && !health.Synchronised);
  }
  const bool qso = FRun.KeyFormMode == settings::KeyFormMode::Qso;
  if (FRun.KeyFormMode == settings::KeyFormMode::Test) {
    Relayout();
    return;
  }

  if (FState.EngineState == engine::EngineState::Transmitting) {
    if (!FTextEndMs) {
      const std::int32_t dotMs = qso ? FState.QsoDotMs : FSettings.DotLengthMs;
      const core::TimingMode mode = FSettings.Timing();
      const std::string_view text = FState.TxText.View();
      const std::int64_t signalMs = TextTimes(text, dotMs, FSettings.KeyGapMs, mode).LastKeyUpMs;
      if (FState.CharIndex <= 1) {
        // The text's first element is due: its boundary is where the text begins.
        FTextEndMs = static_cast<std::int32_t>((FState.NextSwitchTime + signalMs) % 86'400'000);
      } else {
        // Seen first in the middle of the text: the character being sent began about now.
        const std::size_t sent = std::min<std::size_t>(FState.CharIndex - 2u, text.size());
        const std::int64_t sentMs = TextTimes(text.substr(0, sent), dotMs, FSettings.KeyGapMs, mode).AllMs;
        FTextEndMs = static_cast<std::int32_t>((now + signalMs - sentMs) % 86'400'000);
      }
    }
    LiveView.SetTextTime(QString::fromStdString(TextEndsText(*FTextEndMs, now)));
  } else {
    FTextEndMs.reset();
    LiveView.SetTextTime(qso ? QString() : QString::fromStdString(TextTakesText(FState.TextSeconds)));
  }
  const std::optional<std::int32_t> next = engine::NextStartMs(FState, FSettings, qso);
  LiveView.SetNextStart(next ? QString::fromStdString(NextStartText(*next, now)) : QString());
  Relayout();  // a text shown or hidden may change what the row needs
}

}  // namespace vorel::transmit
