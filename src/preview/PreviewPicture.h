#pragma once

// The grabber's picture of a transmission: frames of a few minutes aligned to
// the clock, stacked one under the other as a grabber's successive captures
// are compared, time across, frequency up in Hz of the sound card's tone,
// the carrier bright on a dark ground, drawn into a Raster. Each trace lies
// at its own frequency on a scale that does not follow the shift, so a shift
// of 0.5 Hz looks ten times closer than one of 5 Hz, below is below, and a
// shift of 0 is one trace.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "preview/Raster.h"
#include "preview/Traces.h"

namespace vorel::preview {

struct PreviewOptions {
  std::int32_t FrameMinutes = 10;
  int WidthPx = 1000;
  std::int32_t RampMs = 20;   // the edges' raised-cosine ramp
  double ToneHz = 1500;       // [audio] tone_hz: QRSS, the DFCW dot, the FSKCW mark
  double ShiftHz = 5;         // signed: the DFCW dash and the FSKCW space lie at ToneHz + ShiftHz
  // The digital beacon's four tones (digital::DigitalSignal::ToneHz), for Traces::Symbols.
  std::optional<std::array<double, 4>> DigitalToneHz;
  int MaxFrames = 12;         // frames beyond these are counted, not drawn
  std::string Title;          // the first line above the frames; Latin-1, as the texts are
  std::vector<std::string> Warnings;
  std::optional<std::int64_t> NowMs;  // a cursor at this instant of the run's timeline
};

inline constexpr Rgb Background{8, 12, 40};
inline constexpr Rgb FrameMark{110, 160, 230};
inline constexpr Rgb CursorColor{255, 60, 60};
inline constexpr Rgb WarningColor{255, 170, 60};
inline constexpr Rgb SlotMark{120, 230, 140};  // a timetable slot's instant and its label
// The colour of the carrier at a level from 0 (the ground) to 1.
Rgb SignalColor(double level);

// Where everything goes, in pixels; the drawing and the tests share it.
struct PreviewLayout {
  static constexpr int LineHeight = 16;       // a line of the header
  static constexpr int BandHeight = 90;       // a frame's plot
  static constexpr int AxisHeight = 22;       // its time axis below
  static constexpr int RowGap = 8;
  static constexpr int PlotLeft = 64;         // room for the frequencies
  static constexpr int RightMargin = 16;
  static constexpr int TraceHalfHeight = 1;   // the carrier is 3 rows high
  static constexpr double MinSpanHz = 10;     // a slow grabber's window

  int Width = 0;
  int Height = 0;
  int PlotWidth = 0;
  int HeaderHeight = 0;
  std::int64_t FrameMs = 0;
  std::int64_t FirstFrameMs = 0;  // where the first frame drawn begins, on the run's timeline
  int FramesDrawn = 0;
  int FramesInAll = 0;
  bool TwoLines = false;   // two frequencies: DFCW or FSKCW with a shift
  std::optional<std::array<double, 4>> DigitalToneHz;  // four: the digital beacon
  double ToneHz = 0;
  double ShiftHz = 0;
  double CentreHz = 0;     // of the band
  double SpanHz = 0;       // from its bottom row to its top
  double LabelStepHz = 0;  // between the labels of the frequency axis

  int BandTop(int frame) const { return HeaderHeight + frame * (BandHeight + AxisHeight + RowGap); }
  // The row of a frequency in a frame's band (outside it when it is off the band).
  int FrequencyY(int frame, double hz) const;
  // The middle row of a trace: tone_hz, or the tone shifted.
  int LineY(int frame, bool shifted) const { return FrequencyY(frame, shifted && TwoLines ? ToneHz + ShiftHz : ToneHz); }
  // The middle row of a digital tone, 0..3.
  int ToneY(int frame, int tone) const { return FrequencyY(frame, DigitalToneHz->at(static_cast<std::size_t>(tone))); }
  std::int64_t FrameStartMs(int frame) const { return FirstFrameMs + frame * FrameMs; }
  double MsPerColumn() const { return static_cast<double>(FrameMs) / PlotWidth; }
  // The frame and the column of an instant; nothing when it is not drawn.
  std::optional<std::pair<int, int>> Locate(std::int64_t ms) const;
};

// The frequencies one transmission's traces are drawn on.
struct TraceTones {
  double ToneHz = 1500;
  double ShiftedHz = 1500;  // of Traces::Shifted: ToneHz when the mode has one line or no shift
  std::optional<std::array<double, 4>> DigitalToneHz;  // of Traces::Symbols
  std::int32_t RampMs = 20;
  // The tones options give traces of one or two lines.
  static TraceTones Of(const PreviewOptions& options, bool twoLines);
};

// The frames from the one holding the first carrier to the one holding the
// last (or the run's start when there is none), at most MaxFrames of them.
PreviewLayout LayoutPreview(const Traces& traces, const PreviewOptions& options);

Raster DrawPreview(const Traces& traces, const PreviewOptions& options);

// One slot of a timetable's cycle: its traces on its own frequencies, and
// its label at its instant, on the cycle's timeline.
struct CycleSlot {
  Traces Carrier;
  TraceTones Tones;
  std::string Label;  // Latin-1
  std::int64_t InstantMs = 0;
};

// The frames, aligned to the clock, that hold fromMs .. toMs of a cycle's
// timeline (at most options.MaxFrames), the band holding every slot's
// traces; options' tones are the band's middle when there is no slot.
PreviewLayout LayoutCycle(std::span<const CycleSlot> slots, const PreviewOptions& options, std::int64_t fromMs,
                          std::int64_t toMs);
// Each slot's traces, a mark at its instant with its label beside it (a
// slot begun before the first frame: its label at that frame's start).
Raster DrawCycle(std::span<const CycleSlot> slots, const PreviewOptions& options, std::int64_t fromMs,
                 std::int64_t toMs);

}  // namespace vorel::preview
