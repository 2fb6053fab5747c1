#pragma once

#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

#include "preview/Traces.h"

namespace vorel::transmit {

// A thin strip under the transmission window's text: the elements of the
// text being sent (or the next one) on a time axis, the carrier on its tone
// or the shifted one (drawn above it), with a cursor at now, as a grabber shows them.
// Its height is fixed, so nothing it draws changes the window's size.
class TTimelineStrip : public QWidget {
 public:
  explicit TTimelineStrip(QWidget* parent = nullptr);

  static constexpr int StripHeight = 22;

  // The plan to draw: spans on a timeline of the time of day plus elapsed ms
  // (so midnight does not wrap it), the axis from the first span to the last.
  void SetPlan(const preview::Traces& traces);
  void ClearPlan();
  // The cursor at a time of day: its instant on the plan's timeline.
  void SetNow(std::int32_t timeOfDayMs);

  const std::vector<preview::Span>& Tone() const { return FTraces.Tone; }
  const std::vector<preview::Span>& Shifted() const { return FTraces.Shifted; }
  bool HasPlan() const { return FFromMs < FToMs; }
  std::int64_t FromMs() const { return FFromMs; }
  std::int64_t ToMs() const { return FToMs; }
  std::optional<std::int64_t> NowMs() const { return FNowMs; }

  QSize sizeHint() const override { return {400, StripHeight}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int XOf(std::int64_t ms) const;

  preview::Traces FTraces;
  std::int64_t FFromMs = 0;
  std::int64_t FToMs = 0;
  std::optional<std::int64_t> FNowMs;
};

}  // namespace vorel::transmit
