/*
 * Replays an event log into spans of carrier, cuts digital transmissions into symbols, and works
 * out how strongly spans fill pixel columns. TracesFromLog comes first; for a digital run
 * SplitIntoSymbols then turns its Tone spans into Symbols. ColumnLevels takes one list of spans at
 * a time and does not care which trace it came from. All times are milliseconds on the run's
 * timeline, and nothing is kept between calls.
 */
#include "preview/Traces.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>

#include "digital/DigitalMode.h"

namespace vorel::preview {

namespace {

enum class Carrier : std::uint8_t { Off, Tone, Shifted };

// QRSS ignores the PTT line, and the digital mode ignores both lines. DFCW and FSKCW follow the
// same rule here.
Carrier CarrierOf(PreviewMode mode, bool key, bool ptt, bool digital) {
  switch (mode) {
    case PreviewMode::Qrss: return key ? Carrier::Tone : Carrier::Off;
    case PreviewMode::Dfcw: return key ? (ptt ? Carrier::Shifted : Carrier::Tone) : Carrier::Off;
    case PreviewMode::Fskcw: return key ? (ptt ? Carrier::Shifted : Carrier::Tone) : Carrier::Off;
    case PreviewMode::Digital: return digital ? Carrier::Tone : Carrier::Off;
  }
  return Carrier::Off;
}

// The integral from -infinity to x of a raised-cosine rise of ramp ms that
// begins at 0 (a unit step at 0 for no ramp).
double RiseIntegral(double x, double ramp) {
  if (x <= 0) return 0;
  // Must come before the formula below: with a ramp of 0 each positive x returns here, so nothing
  // is divided by zero. The two branches meet at x = ramp, both giving ramp / 2.
  if (x >= ramp) return x - ramp / 2;
  return 0.5 * (x - ramp / std::numbers::pi * std::sin(std::numbers::pi * x / ramp));
}

}  // namespace

Traces TracesFromLog(std::span<const engine::SimEvent> events, std::int32_t startMs, std::int64_t endElapsedMs,
                     PreviewMode mode) {
  Traces traces;
  traces.TwoLines = mode == PreviewMode::Dfcw || mode == PreviewMode::Fskcw;
  traces.RunStartMs = startMs;
  traces.RunEndMs = startMs + endElapsedMs;
  bool key = false;
  bool ptt = false;
  bool digital = false;
  Carrier carrier = Carrier::Off;
  std::int64_t since = 0;
  // Closes the span that was running and starts the next state at atMs. An event that leaves the
  // carrier as it was does not split a span, and a span of no length is dropped.
  const auto changeTo = [&](Carrier next, std::int64_t atMs) {
    if (next == carrier) return;
    if (carrier != Carrier::Off && atMs > since) {
      (carrier == Carrier::Shifted ? traces.Shifted : traces.Tone).push_back({since, atMs});
    }
    carrier = next;
    since = atMs;
  };
  // The events must be in time order. In DFCW from a start of 0, key on at 100, ptt on at 200 and
  // key off at 300 give Tone 100 to 200 and Shifted 200 to 300.
  for (const engine::SimEvent& e : events) {
    const std::string_view text = e.Text;
    if (text == "key on") key = true;
    else if (text == "key off") key = false;
    else if (text == "ptt on") ptt = true;
    else if (text == "ptt off") ptt = false;
    else if (text.starts_with("digital start")) digital = true;
    else if (text == "digital end") digital = false;
    else continue;
    changeTo(CarrierOf(mode, key, ptt, digital), startMs + e.ElapsedMs);
  }
  // Closes a carrier that is still on; without this its last span would be lost.
  changeTo(Carrier::Off, traces.RunEndMs);
  return traces;
}

void SplitIntoSymbols(Traces& traces, std::span<const std::uint8_t> symbols, std::int32_t symbolSamples) {
  // Each boundary from the transmission's start, so no rounding adds up over 160 symbols.
  const auto boundary = [symbolSamples](std::int64_t startMs, std::size_t i) {
    return startMs + static_cast<std::int64_t>(std::llround(static_cast<double>(i) * symbolSamples * 1000.0 /
                                                            digital::SymbolClockRate));
  };
  for (const Span& sent : traces.Tone) {
    for (std::size_t i = 0; i < symbols.size(); ++i) {
      const std::int64_t from = boundary(sent.StartMs, i);
      // The transmission ended before this symbol began, so the rest were not sent.
      if (from >= sent.EndMs) break;
      const std::int64_t to = std::min(boundary(sent.StartMs, i + 1), sent.EndMs);
      // at() throws on a symbol above 3 instead of writing past the four lists. Neighbouring
      // symbols get their shared boundary from the same calculation, so the test for equality
      // below is exact.
      std::vector<Span>& tone = traces.Symbols.at(symbols[i]);
      // A tone held over several symbols is one span.
      if (!tone.empty() && tone.back().EndMs == from)
        tone.back().EndMs = to;
      else
        tone.push_back({from, to});
    }
  }
  // The spans now live in Symbols; a second call would find nothing to split.
  traces.Tone.clear();
}

std::vector<double> ColumnLevels(std::span<const Span> spans, std::int64_t fromMs, double msPerColumn, int columns,
                                 std::int32_t rampMs) {
  std::vector<double> sums(static_cast<std::size_t>(std::max(columns, 0)), 0.0);
  // No columns gives an empty result, and a column width of 0 or less gives all zeros instead of a
  // division by zero.
  if (sums.empty() || msPerColumn <= 0) return sums;
  const double from = static_cast<double>(fromMs);
  const double to = from + columns * msPerColumn;
  const double ramp = std::max(rampMs, 0);
  for (const Span& s : spans) {
    // As the sound card shapes it: a rise centred on the key-on, less a rise
    // centred on the key-off, so ramps that overlap add up as they sound.
    const double rise = static_cast<double>(s.StartMs) - ramp / 2;
    // With a ramp of 10, a span from 1000 to 1100 rises from 995 to 1005 and falls from 1095 to
    // 1105.
    const double fall = static_cast<double>(s.EndMs) - ramp / 2;
    if (rise >= to || fall + ramp <= from) continue;
    const int first = std::max(0, static_cast<int>(std::floor((rise - from) / msPerColumn)));
    const int last = std::min(columns - 1, static_cast<int>(std::floor((fall + ramp - from) / msPerColumn)));
    for (int c = first; c <= last; ++c) {
      const double x0 = from + c * msPerColumn;
      const double x1 = x0 + msPerColumn;
      // Adds the milliseconds of full amplitude that fall in this column. Without a ramp, a span
      // from 1004 to 1100 adds 6 to the column from 1000 to 1010, which becomes a level of 0.6.
      sums[static_cast<std::size_t>(c)] += RiseIntegral(x1 - rise, ramp) - RiseIntegral(x0 - rise, ramp) -
                                           (RiseIntegral(x1 - fall, ramp) - RiseIntegral(x0 - fall, ramp));
    }
  }
  // Spans that overlap could add up to more than 1, and rounding could leave a value just below 0.
  for (double& v : sums) v = std::clamp(v / msPerColumn, 0.0, 1.0);
  return sums;
}

}  // namespace vorel::preview
