#include "preview/Traces.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>

namespace vorel::preview {

namespace {

enum class Carrier : std::uint8_t { Off, Tone, Shifted };

Carrier CarrierOf(PreviewMode mode, bool key, bool ptt) {
  switch (mode) {
    case PreviewMode::Qrss: return key ? Carrier::Tone : Carrier::Off;
    case PreviewMode::Dfcw: return key ? (ptt ? Carrier::Shifted : Carrier::Tone) : Carrier::Off;
    case PreviewMode::Fskcw: return key ? (ptt ? Carrier::Shifted : Carrier::Tone) : Carrier::Off;
  }
  return Carrier::Off;
}

// The envelope of one span as pieces whose integrals are known in closed form.
struct Envelope {
  double RampMs;
  // Integral of the rising ramp 0.5 (1 - cos(pi u / R)) from 0 to u.
  double Rise(double u) const {
    return 0.5 * (u - RampMs / std::numbers::pi * std::sin(std::numbers::pi * u / RampMs));
  }
  double RiseLevel(double u) const { return 0.5 * (1 - std::cos(std::numbers::pi * u / RampMs)); }
  // Integral of the falling ramp 1 - rise from 0 to u.
  double Fall(double u) const { return u - Rise(u); }
};

// Adds to each column the integral of shape over the column's part of [from, to),
// where integral(u) is the shape's integral from the piece's start `origin`.
template <typename Integral>
void AddPiece(std::vector<double>& sums, std::int64_t fromMs, double msPerColumn, double origin, double from,
              double to, const Integral& integral) {
  if (to <= from) return;
  const int columns = static_cast<int>(sums.size());
  const int first = std::max(0, static_cast<int>(std::floor((from - static_cast<double>(fromMs)) / msPerColumn)));
  for (int c = first; c < columns; ++c) {
    const double left = static_cast<double>(fromMs) + c * msPerColumn;
    if (left >= to) break;
    const double x0 = std::max(left, from);
    const double x1 = std::min(left + msPerColumn, to);
    if (x1 > x0) sums[static_cast<std::size_t>(c)] += integral(x1 - origin) - integral(x0 - origin);
  }
}

}  // namespace

Traces TracesFromLog(std::span<const engine::SimEvent> events, std::int32_t startMs, std::int64_t endElapsedMs,
                     PreviewMode mode) {
  Traces traces;
  traces.TwoLines = mode != PreviewMode::Qrss;
  traces.RunStartMs = startMs;
  traces.RunEndMs = startMs + endElapsedMs;
  bool key = false;
  bool ptt = false;
  Carrier carrier = Carrier::Off;
  std::int64_t since = 0;
  const auto changeTo = [&](Carrier next, std::int64_t atMs) {
    if (next == carrier) return;
    if (carrier != Carrier::Off && atMs > since) {
      (carrier == Carrier::Shifted ? traces.Shifted : traces.Tone).push_back({since, atMs});
    }
    carrier = next;
    since = atMs;
  };
  for (const engine::SimEvent& e : events) {
    const std::string_view text = e.Text;
    if (text == "key on") key = true;
    else if (text == "key off") key = false;
    else if (text == "ptt on") ptt = true;
    else if (text == "ptt off") ptt = false;
    else continue;
    changeTo(CarrierOf(mode, key, ptt), startMs + e.ElapsedMs);
  }
  changeTo(Carrier::Off, traces.RunEndMs);
  return traces;
}

std::vector<double> ColumnLevels(std::span<const Span> spans, std::int64_t fromMs, double msPerColumn, int columns,
                                 std::int32_t rampMs) {
  std::vector<double> sums(static_cast<std::size_t>(std::max(columns, 0)), 0.0);
  if (sums.empty() || msPerColumn <= 0) return sums;
  const double toMs = static_cast<double>(fromMs) + columns * msPerColumn;
  const double ramp = std::max(rampMs, 0);
  const Envelope shape{ramp};
  const auto flat = [](double u) { return u; };
  for (const Span& s : spans) {
    const double a = static_cast<double>(s.StartMs);
    const double b = static_cast<double>(s.EndMs);
    if (a >= toMs || b + ramp <= static_cast<double>(fromMs)) continue;
    if (ramp == 0) {
      AddPiece(sums, fromMs, msPerColumn, a, a, b, flat);
      continue;
    }
    // Rising from a; a span shorter than the ramp falls from where it got to.
    const double riseEnd = std::min(b, a + ramp);
    AddPiece(sums, fromMs, msPerColumn, a, a, riseEnd, [&](double u) { return shape.Rise(u); });
    AddPiece(sums, fromMs, msPerColumn, a, a + ramp, b, flat);
    const double level = shape.RiseLevel(riseEnd - a);
    AddPiece(sums, fromMs, msPerColumn, b, b, b + ramp, [&](double u) { return level * shape.Fall(u); });
  }
  for (double& v : sums) v = std::clamp(v / msPerColumn, 0.0, 1.0);
  return sums;
}

}  // namespace vorel::preview
