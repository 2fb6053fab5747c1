/*
 * Draws the spans of a plan as bars over the widget's width, with a cursor at the present moment.
 * SetPlan copies the traces and finds the ends of the axis, SetNow places a time of day on that
 * axis, and paintEvent turns both into pixels through XOf. SetNow is ignored without a plan, so
 * SetPlan has to come first.
 */
#include "transmit/TTimelineStrip.h"

#include <QColor>
#include <QPainter>
#include <algorithm>

#include "preview/PreviewPicture.h"

namespace vorel::transmit {

namespace {

constexpr std::int64_t DayMs = 86'400'000;

QColor ColorOf(preview::Rgb rgb) { return {rgb.R, rgb.G, rgb.B}; }

}  // namespace

TTimelineStrip::TTimelineStrip(QWidget* parent) : QWidget(parent) {
  setFixedHeight(StripHeight);
  // Qt no longer clears the widget, so paintEvent must fill all of it, with or without a plan.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TTimelineStrip::SetPlan(const preview::Traces& traces) {
  FTraces = traces;
  // Equal ends mean no plan, which is how traces without spans are left.
  FFromMs = FToMs = 0;
  bool any = false;
  for (const auto* spans : {&FTraces.Tone, &FTraces.Shifted}) {
    for (const preview::Span& span : *spans) {
      FFromMs = any ? std::min(FFromMs, span.StartMs) : span.StartMs;
      FToMs = any ? std::max(FToMs, span.EndMs) : span.EndMs;
      any = true;
    }
  }
  update();
}

void TTimelineStrip::ClearPlan() {
  FTraces = {};
  FFromMs = FToMs = 0;
  FNowMs.reset();
  update();
}

void TTimelineStrip::SetNow(std::int32_t timeOfDayMs) {
  if (!HasPlan()) return;
  // The instant on the plan's timeline nearest its start, a day's wrap allowed.
  const std::int64_t base = FTraces.RunStartMs;
  // From 0 to just under a day after the start. With a start at 86,390,000 and now at 5,000, the
  // remainder is -86,385,000; adding a day gives 15,000, so the cursor is at 86,405,000.
  FNowMs = base + ((timeOfDayMs - base) % DayMs + DayMs) % DayMs;
  update();
}

int TTimelineStrip::XOf(std::int64_t ms) const {
  const std::int64_t length = std::max<std::int64_t>(FToMs - FFromMs, 1);
  const double at = static_cast<double>(std::clamp(ms, FFromMs, FToMs) - FFromMs) / static_cast<double>(length);
  return static_cast<int>(at * (width() - 1));
}

void TTimelineStrip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ColorOf(preview::Background));
  if (!HasPlan()) return;
  const int half = height() / 2;
  const auto draw = [&](const std::vector<preview::Span>& spans, int top, int rows) {
    for (const preview::Span& span : spans) {
      const int left = XOf(span.StartMs);
      // At least one pixel, so a short element on a long axis does not vanish.
      painter.fillRect(left, top, std::max(1, XOf(span.EndMs) - left), rows, ColorOf(preview::SignalColor(1.0)));
    }
  };
  if (FTraces.TwoLines) {
    draw(FTraces.Shifted, 3, half - 4);
    draw(FTraces.Tone, half + 1, half - 4);
  } else {
    draw(FTraces.Tone, 4, height() - 8);
  }
  // Tested before drawing, because XOf would clamp a time outside the axis onto its edge.
  if (FNowMs && *FNowMs >= FFromMs && *FNowMs <= FToMs) {
    painter.fillRect(XOf(*FNowMs), 0, 2, height(), ColorOf(preview::CursorColor));
  }
}

}  // namespace vorel::transmit
