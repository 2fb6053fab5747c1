// The live view under the controls: the lines as switched, when the text
// ends, the next start, the clock with its zone and its health.
#include <QTimer>
#include <algorithm>
#include <memory>

#include "core/Timing.h"
#include "engine/NextStart.h"
#include "hw/ClockHealth.h"
#include "preview/PreviewPlan.h"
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

  const bool digitalSending = FState.EngineState == engine::EngineState::DigitalPtt ||
                              FState.EngineState == engine::EngineState::DigitalSending;
  if (digitalSending) {
    LiveView.SetTextTime(QString::fromStdString(TextEndsText(FState.DigitalEndMs, now)));
  } else if (FState.EngineState == engine::EngineState::Transmitting) {
    if (!FTextEndMs) {
      const std::int32_t dotMs = qso ? FState.QsoDotMs : SentSettings().DotLengthMs;
      const core::TimingMode mode = SentSettings().Timing();
      const std::string_view text = FState.TxText.View();
      const std::int64_t signalMs = TextTimes(text, dotMs, SentSettings().KeyGapMs, mode).LastKeyUpMs;
      if (FState.CharIndex <= 1) {
        // The text's first element is due: its boundary is where the text begins.
        FTextEndMs = static_cast<std::int32_t>((FState.NextSwitchTime + signalMs) % 86'400'000);
      } else {
        // Seen first in the middle of the text: the character being sent began about now.
        const std::size_t sent = std::min<std::size_t>(FState.CharIndex - 2u, text.size());
        const std::int64_t sentMs = TextTimes(text.substr(0, sent), dotMs, SentSettings().KeyGapMs, mode).AllMs;
        FTextEndMs = static_cast<std::int32_t>((now + signalMs - sentMs) % 86'400'000);
      }
    }
    LiveView.SetTextTime(QString::fromStdString(TextEndsText(*FTextEndMs, now)));
  } else {
    FTextEndMs.reset();
    // Between a timetable's slots no text is due: the last one's length is no news.
    const bool betweenSlots = FDriver && !FSlotSetUp;
    LiveView.SetTextTime(qso || betweenSlots ? QString() : QString::fromStdString(TextTakesText(FState.TextSeconds)));
  }
  const std::optional<std::int32_t> next = engine::NextStartMs(FState, SentSettings(), qso);
  LiveView.SetNextStart(next ? QString::fromStdString(NextStartText(*next, now)) : QString());
  UpdateTimeline(now);
  Relayout();  // a text shown or hidden may change what the row needs
}

void TKeyForm::UpdateTimeline(std::int32_t now) {
  if (Timeline.isHidden()) return;
  Timeline.SetNow(now);
  const std::optional<std::int64_t> at = Timeline.NowMs();
  if (Timeline.HasPlan() && at && *at > Timeline.ToMs()) Timeline.ClearPlan();  // that text is done
  if (Timeline.HasPlan() || FTimelinePending) return;
  if (FTimelineRetryMs && ((now - *FTimelineRetryMs) % 86'400'000 + 86'400'000) % 86'400'000 > 43'200'000) return;
  FTimelineRetryMs.reset();
  FTimelinePending = true;
  QTimer::singleShot(0, this, [this] {
    FTimelinePending = false;
    if (isVisible()) PlanTimeline();
  });
}

void TKeyForm::PlanTimeline() {
  using engine::EngineState;
  const std::int32_t now = FRuntime.TimeOfDayMs();
  const bool qso = FRun.KeyFormMode == settings::KeyFormMode::Qso;
  switch (FState.EngineState) {
    case EngineState::WaitStartTime:
    case EngineState::WaitNextTransmission:
    case EngineState::WaitIdStart:
    case EngineState::WaitSync:
      // A start far off is planned when it comes near: the copy runs here, on the showing thread.
      if (const std::optional<std::int32_t> next = engine::NextStartMs(FState, SentSettings(), qso)) {
        if (((*next - now) % 86'400'000 + 86'400'000) % 86'400'000 > PlanAheadMs) return;
      }
      break;
    case EngineState::Idle:
    case EngineState::Stopping:
    case EngineState::CarrierHoldBegin:
    case EngineState::CarrierHoldWait:
    case EngineState::DigitalWait:
    case EngineState::DigitalPtt:
    case EngineState::DigitalSending:
    case EngineState::DigitalEnding:
      return;
    case EngineState::Transmitting:
    case EngineState::Starting:
    case EngineState::StartIdDecision:
    case EngineState::StopIdDecision:
    case EngineState::SendingId:
    case EngineState::BeginTransmission:
    case EngineState::PrepareFirstElement:
      break;
  }
  const std::unique_ptr<engine::EngineCopy> copy = FRuntime.CopyEngine();
  const std::optional<std::int64_t> began = copy->RunThroughText(PlanAheadMs + MaxTextMs);
  if (!began) {
    FTimelineRetryMs = now + PlanAheadMs;  // no text that near: not run ahead again at every refresh
    return;
  }
  preview::Traces traces =
      preview::TracesFromLog(copy->Events(), copy->StartMs(), copy->ElapsedMs(), preview::ModeFor(SentSettings(), FRuntime.Config()));
  // The text's own elements, not the identification before it.
  const std::int64_t textFromMs = copy->StartMs() + *began;
  for (auto* spans : {&traces.Tone, &traces.Shifted}) {
    std::erase_if(*spans, [&](const preview::Span& span) { return span.EndMs <= textFromMs; });
  }
  Timeline.SetPlan(traces);
  Timeline.SetNow(now);
}

}  // namespace vorel::transmit
