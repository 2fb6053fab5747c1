#include "preview/PreviewPicture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

namespace vorel::preview {

namespace {

constexpr std::int64_t DayMs = 86'400'000;
constexpr Rgb Bright{255, 244, 150};
constexpr Rgb AxisText{190, 200, 220};
constexpr Rgb TickColor{90, 100, 130};

// Plain division rounds toward zero, which would put instants just before zero into frame 0. Here
// FloorDiv(-1, 600000) is -((1 + 599999) / 600000) = -1. b must be positive.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

std::string HourMinute(std::int64_t ms) {
  const std::int64_t minutes = ((ms % DayMs + DayMs) % DayMs) / 60'000;
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(minutes / 60), static_cast<int>(minutes % 60));
  return text;
}

std::string FixedPoint(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// A label every so many minutes, so that labels do not run into each other.
std::int64_t LabelStepMinutes(const PreviewLayout& layout, int labelWidthPx) {
  constexpr std::array<std::int64_t, 9> Steps{1, 2, 5, 10, 15, 30, 60, 120, 240};
  for (std::int64_t step : Steps) {
    // A step fits when its columns hold the label and a 12-pixel gap. In a 60-minute frame 920
    // columns wide, a minute takes about 15.3 columns, so a 30-pixel label needs 42: 2 minutes
    // give 30.7, too few, and 5 give 76.7.
    if (static_cast<double>(step) * 60'000 / layout.MsPerColumn() >= labelWidthPx + 12) return step;
  }
  return Steps.back();
}

void DrawTrace(Raster& image, const PreviewLayout& layout, int y, const std::vector<double>& levels) {
  for (int x = 0; x < layout.PlotWidth; ++x) {
    const double level = levels[static_cast<std::size_t>(x)];
    if (level <= 0) continue;
    for (int dy = -PreviewLayout::TraceHalfHeight - 1; dy <= PreviewLayout::TraceHalfHeight + 1; ++dy) {
      // A soft row above and below the trace, as a grabber's bins spill over.
      const double weight = std::abs(dy) > PreviewLayout::TraceHalfHeight ? 0.35 : 1.0;
      // Two traces a shift of a few rows apart share their soft rows: the brighter stays.
      const Rgb colour = SignalColor(level * weight);
      const Rgb there = image.PixelColor(PreviewLayout::PlotLeft + x, y + dy);
      if (colour.R >= there.R) image.SetPixel(PreviewLayout::PlotLeft + x, y + dy, colour);
    }
  }
}

void DrawAxis(Raster& p, const PreviewLayout& layout, int frame) {
  const int top = layout.BandTop(frame) + PreviewLayout::BandHeight;
  const std::int64_t start = layout.FrameStartMs(frame);
  const std::int64_t labelStep = LabelStepMinutes(layout, TextFont::Advance("00:00"));
  const std::int64_t frameMinutes = layout.FrameMs / 60'000;
  for (std::int64_t m = 0; m <= frameMinutes; ++m) {
    const std::int64_t ms = start + m * 60'000;
    const int x = PreviewLayout::PlotLeft +
                  static_cast<int>(std::lround(static_cast<double>(m * 60'000) / layout.MsPerColumn()));
    const bool labelled = (ms / 60'000) % labelStep == 0;
    p.DrawLine(x, top + 1, x, top + (labelled ? 6 : 3), TickColor);
    if (!labelled) continue;
    const std::string text = HourMinute(ms);
    const int w = TextFont::Advance(text);
    const int left = std::clamp(x - w / 2, 0, layout.Width - w);
    p.DrawText(left, top + 8, text, AxisText);
  }
}

// Hz of the tone up the left edge: a label every LabelStepHz, on round numbers.
void DrawFrequencyAxis(Raster& p, const PreviewLayout& layout, int frame) {
  const double step = layout.LabelStepHz;
  const double bottom = layout.CentreHz - layout.SpanHz / 2;
  const int decimals = step >= 1 ? 0 : 1;
  for (double hz = std::ceil(bottom / step) * step; hz <= bottom + layout.SpanHz + 1e-9; hz += step) {
    const int y = layout.FrequencyY(frame, hz);
    p.DrawLine(PreviewLayout::PlotLeft - 4, y, PreviewLayout::PlotLeft - 2, y, TickColor);
    const std::string text = FixedPoint(hz, decimals);
    p.DrawText(PreviewLayout::PlotLeft - 6 - TextFont::Advance(text), y - TextFont::Height() / 2, text, AxisText);
  }
  // The unit in the corner under the labels, left of the time axis's first one.
  p.DrawText(4, layout.BandTop(frame) + PreviewLayout::BandHeight + 8, "Hz", AxisText);
}

}  // namespace

Rgb SignalColor(double level) {
  const double t = std::clamp(level, 0.0, 1.0);
  const auto mix = [t](std::uint8_t from, std::uint8_t to) {
    return static_cast<std::uint8_t>(std::lround(from + (to - from) * t));
  };
  return {mix(Background.R, Bright.R), mix(Background.G, Bright.G), mix(Background.B, Bright.B)};
}

int PreviewLayout::FrequencyY(int frame, double hz) const {
  const double rowsPerHz = (BandHeight - 1) / SpanHz;
  return BandTop(frame) + BandHeight / 2 - static_cast<int>(std::lround((hz - CentreHz) * rowsPerHz));
}

std::optional<std::pair<int, int>> PreviewLayout::Locate(std::int64_t ms) const {
  if (FrameMs <= 0 || ms < FirstFrameMs) return std::nullopt;
  const std::int64_t frame = (ms - FirstFrameMs) / FrameMs;
  // Compared while still 64 bits wide, so only the index of a drawn frame is narrowed to int.
  if (frame >= FramesDrawn) return std::nullopt;
  const auto column = static_cast<int>(static_cast<double>(ms - FrameStartMs(static_cast<int>(frame))) / MsPerColumn());
  // Rounding in the floating-point division could reach PlotWidth at the frame's very end; the
  // limit keeps the column inside the plot.
  return std::pair{static_cast<int>(frame), std::min(column, PlotWidth - 1)};
}

namespace {

// The frequency band that holds low .. high and the frames that hold first ..
// last (a run's start alone when !any) on the run's timeline.
PreviewLayout LayoutFrames(double low, double high, std::int64_t first, std::int64_t last, bool any,
                           const PreviewOptions& options) {
  PreviewLayout layout;
  // The smallest span of a 1-2-5 series that holds the traces with their
  // distance again as room; it follows the shift in steps only.
  const double wanted = std::max(PreviewLayout::MinSpanHz, 2 * std::abs(high - low));
  layout.SpanHz = PreviewLayout::MinSpanHz;
  for (int i = 0; layout.SpanHz < wanted; ++i) layout.SpanHz *= i % 3 == 1 ? 2.5 : 2;
  layout.LabelStepHz = layout.SpanHz / 5;
  layout.CentreHz = (low + high) / 2;
  layout.FrameMs = std::int64_t{std::max(options.FrameMinutes, 1)} * 60'000;
  layout.Width = std::max(options.WidthPx, PreviewLayout::PlotLeft + PreviewLayout::RightMargin + 60);
  layout.PlotWidth = layout.Width - PreviewLayout::PlotLeft - PreviewLayout::RightMargin;
  // The ramp of the last edge still belongs to the frame it began in.
  const std::int64_t firstFrame = FloorDiv(first, layout.FrameMs);
  const std::int64_t lastFrame = any ? FloorDiv(last - 1, layout.FrameMs) : firstFrame;
  layout.FirstFrameMs = firstFrame * layout.FrameMs;
  layout.FramesInAll = static_cast<int>(lastFrame - firstFrame + 1);
  layout.FramesDrawn = std::min(layout.FramesInAll, std::max(options.MaxFrames, 1));
  const int headerLines = 1 + static_cast<int>(options.Warnings.size()) +
                          (layout.FramesDrawn < layout.FramesInAll ? 1 : 0);
  layout.HeaderHeight = 6 + headerLines * PreviewLayout::LineHeight + 6;
  layout.Height = layout.BandTop(layout.FramesDrawn);
  return layout;
}

// The title, the warnings and the count of frames not drawn above the frames.
void DrawHeader(Raster& image, const PreviewLayout& layout, const PreviewOptions& options) {
  int y = 6;
  image.DrawText(8, y, options.Title, AxisText);
  for (const std::string& warning : options.Warnings) {
    y += PreviewLayout::LineHeight;
    image.DrawText(8, y, warning, WarningColor);
  }
  if (layout.FramesDrawn < layout.FramesInAll) {
    y += PreviewLayout::LineHeight;
    image.DrawText(8, y,
                   "the first " + std::to_string(layout.FramesDrawn) + " of " + std::to_string(layout.FramesInAll) +
                       " frames",
                   AxisText);
  }
}

// Each frame's boundaries, just outside its first and last column, and its axes.
void DrawFrames(Raster& image, const PreviewLayout& layout) {
  for (int frame = 0; frame < layout.FramesDrawn; ++frame) {
    const int top = layout.BandTop(frame);
    const int left = PreviewLayout::PlotLeft - 1;
    const int right = PreviewLayout::PlotLeft + layout.PlotWidth;
    image.DrawLine(left, top, left, top + PreviewLayout::BandHeight - 1, FrameMark);
    image.DrawLine(right, top, right, top + PreviewLayout::BandHeight - 1, FrameMark);
    image.DrawLine(left, top + PreviewLayout::BandHeight, right, top + PreviewLayout::BandHeight, FrameMark);
    DrawFrequencyAxis(image, layout, frame);
    DrawAxis(image, layout, frame);
  }
}

// The traces of one transmission on its own frequencies, in every frame drawn.
void DrawTraces(Raster& image, const PreviewLayout& layout, const Traces& traces, const TraceTones& tones) {
  for (int frame = 0; frame < layout.FramesDrawn; ++frame) {
    const std::int64_t from = layout.FrameStartMs(frame);
    DrawTrace(image, layout, layout.FrequencyY(frame, tones.ToneHz),
              ColumnLevels(traces.Tone, from, layout.MsPerColumn(), layout.PlotWidth, tones.RampMs));
    // With a shift of 0 the shifted spans fall on the tone's trace.
    DrawTrace(image, layout, layout.FrequencyY(frame, tones.ShiftedHz),
              ColumnLevels(traces.Shifted, from, layout.MsPerColumn(), layout.PlotWidth, tones.RampMs));
    if (!tones.DigitalToneHz) continue;
    // The phase runs on from symbol to symbol: no ramp between them.
    for (std::size_t tone = 0; tone < 4; ++tone)
      DrawTrace(image, layout, layout.FrequencyY(frame, tones.DigitalToneHz->at(tone)),
                ColumnLevels(traces.Symbols[tone], from, layout.MsPerColumn(), layout.PlotWidth, 0));
  }
}

// Where a run's carriers begin and end; false when it has none.
bool CarrierExtent(const Traces& traces, std::int64_t& first, std::int64_t& last) {
  bool any = false;
  for (const std::vector<Span>* spans : {&traces.Tone, &traces.Shifted, &traces.Symbols[0], &traces.Symbols[1],
                                         &traces.Symbols[2], &traces.Symbols[3]}) {
    if (spans->empty()) continue;
    first = any ? std::min(first, spans->front().StartMs) : spans->front().StartMs;
    last = any ? std::max(last, spans->back().EndMs) : spans->back().EndMs;
    any = true;
  }
  return any;
}

// The lowest and the highest trace.
std::pair<double, double> ToneRange(const TraceTones& tones) {
  if (tones.DigitalToneHz) return {std::ranges::min(*tones.DigitalToneHz), std::ranges::max(*tones.DigitalToneHz)};
  return {std::min(tones.ToneHz, tones.ShiftedHz), std::max(tones.ToneHz, tones.ShiftedHz)};
}

}  // namespace

TraceTones TraceTones::Of(const PreviewOptions& options, bool twoLines) {
  return {.ToneHz = options.ToneHz,
          .ShiftedHz = twoLines && options.ShiftHz != 0 ? options.ToneHz + options.ShiftHz : options.ToneHz,
          .DigitalToneHz = options.DigitalToneHz,
          .RampMs = options.RampMs};
}

PreviewLayout LayoutPreview(const Traces& traces, const PreviewOptions& options) {
  const TraceTones tones = TraceTones::Of(options, traces.TwoLines);
  const auto [low, high] = ToneRange(tones);
  std::int64_t first = traces.RunStartMs;
  std::int64_t last = traces.RunStartMs;
  const bool any = CarrierExtent(traces, first, last);
  PreviewLayout layout = LayoutFrames(low, high, first, last, any, options);
  layout.TwoLines = traces.TwoLines && options.ShiftHz != 0;
  layout.ToneHz = options.ToneHz;
  layout.ShiftHz = options.ShiftHz;
  layout.DigitalToneHz = options.DigitalToneHz;
  return layout;
}

Raster DrawPreview(const Traces& traces, const PreviewOptions& options) {
  const PreviewLayout layout = LayoutPreview(traces, options);
  Raster image(layout.Width, layout.Height, Background);
  DrawTraces(image, layout, traces, TraceTones::Of(options, traces.TwoLines));
  DrawHeader(image, layout, options);
  DrawFrames(image, layout);
  if (options.NowMs) {
    if (const auto at = layout.Locate(*options.NowMs)) {
      const int x = PreviewLayout::PlotLeft + at->second;
      const int top = layout.BandTop(at->first);
      image.DrawLine(x, top, x, top + PreviewLayout::BandHeight - 1, CursorColor);
    }
  }
  return image;
}

PreviewLayout LayoutCycle(std::span<const CycleSlot> slots, const PreviewOptions& options, std::int64_t fromMs,
                          std::int64_t toMs) {
  double low = options.ToneHz;
  double high = options.ToneHz;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const auto [slotLow, slotHigh] = ToneRange(slots[i].Tones);
    low = i == 0 ? slotLow : std::min(low, slotLow);
    high = i == 0 ? slotHigh : std::max(high, slotHigh);
  }
  PreviewLayout layout = LayoutFrames(low, high, fromMs, toMs, true, options);
  layout.ToneHz = options.ToneHz;
  return layout;
}

Raster DrawCycle(std::span<const CycleSlot> slots, const PreviewOptions& options, std::int64_t fromMs,
                 std::int64_t toMs) {
  const PreviewLayout layout = LayoutCycle(slots, options, fromMs, toMs);
  Raster image(layout.Width, layout.Height, Background);
  for (const CycleSlot& slot : slots) DrawTraces(image, layout, slot.Carrier, slot.Tones);
  DrawHeader(image, layout, options);
  DrawFrames(image, layout);
  for (const CycleSlot& slot : slots) {
    // A slot that began before the first frame is named where its traces enter it, with no mark.
    const bool begunBefore = slot.InstantMs < layout.FirstFrameMs;
    const auto at = layout.Locate(begunBefore ? layout.FirstFrameMs : slot.InstantMs);
    if (!at) continue;
    // A mark down the band at the slot's instant, its label right of the mark's top.
    const int x = PreviewLayout::PlotLeft + at->second;
    const int top = layout.BandTop(at->first);
    if (!begunBefore) image.DrawLine(x, top, x, top + PreviewLayout::BandHeight - 1, SlotMark);
    image.DrawText(std::min(x + 3, layout.Width - TextFont::Advance(slot.Label)), top + 2, slot.Label, SlotMark);
  }
  return image;
}

}  // namespace vorel::preview
