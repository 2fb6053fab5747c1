#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "digital/DigitalSignal.h"
#include "hw/audio/SampleQueue.h"

namespace vorel::hw::audio {

// How the two lines become the tone.
//   Qrss   key on = tone_hz, key off = silence; the PTT line is the transmitter's and changes nothing.
//   Dfcw   the key line keys the tone; PTT/DFCW off = tone_hz (the dot with FskNormal),
//          on = tone_hz + shift_hz (the dash).
//   Fskcw  the lines as FSKCW drives them: the key line held for the whole text keeps the
//          carrier on; PTT/DFCW off = mark (tone_hz, Morse key down), on = space
//          (tone_hz + shift_hz, Morse key up).
//   Digital  the key line's rise at sample E starts the digital transmission:
//          sample n plays its sample n - E, to its end; the key's fall
//          silences it at once over DigitalFallMs; the PTT line changes nothing.
enum class SignalMode : std::uint8_t { Qrss, Dfcw, Fskcw, Digital };

// A digital transmission's samples, built before it is played and never
// changed after, so any thread reads it without a lock. Whoever drops the
// last reference frees it: a real-time caller is handed one that owns
// nothing, its owner held elsewhere until the caller is done (AudioStream).
using SharedDigitalSignal = std::shared_ptr<const digital::DigitalSignal>;

// The fall of a digital transmission cut short (the key off, Cancel): as
// short as the WSPR signal's own, which keeps the click off the band.
inline constexpr double DigitalFallMs = 10.0;

struct SignalSettings {
  std::int32_t SampleRate = 48'000;
  double ToneHz = 1500.0;
  double ShiftHz = 5.0;  // signed
  double RampMs = 20.0;  // raised-cosine rise and fall, centred on the edge
  double Level = 0.5;    // peak amplitude, 0..1
  SignalMode Mode = SignalMode::Qrss;
  double GlideMs = 0.0;  // raised-cosine glide of a frequency change under a held carrier, centred on it
  SharedDigitalSignal Digital{};  // what Mode Digital plays, at SampleRate; none: silence
};

// How one transmission's changes become the tone: its mode, and its ramp and
// glide (shortened to fit its elements). Neither is longer than the
// SignalSettings' own, which set how early a change must be known.
struct SignalShape {
  SignalMode Mode = SignalMode::Qrss;
  double RampMs = 20.0;
  double GlideMs = 0.0;
  SharedDigitalSignal Digital{};  // Mode Digital's transmission, at the generator's rate
  friend bool operator==(const SignalShape&, const SignalShape&) = default;
};

// The line state from a sample on.
struct LineChange {
  std::int64_t Sample = 0;
  bool Key = false;
  bool Ptt = false;
};

// The beacon signal, sample by sample, from the line changes and the sample
// at which each takes effect.
//
// - One phase accumulator of 64 bits (a turn is 2^64) runs through every
//   sample, silence too; a frequency change only changes its increment, so
//   the phase never jumps. The increment resolves 48 kHz / 2^64, far below
//   0.01 Hz, and an integer sum never drifts over hours.
// - A carrier edge at sample E is a raised-cosine ramp of R samples over
//   E - R/2 .. E + R/2 - 1, symmetric about E - 1/2: the envelope is the
//   ideal step smoothed, each element keeps its length and is centred where
//   it was. Ramps that overlap (an element shorter than the ramp) add up,
//   which keeps the envelope between 0 and 1.
// - The tone never stops or starts within a cycle: a ramp lasts at least one
//   whole period of the tone (ramp_ms 0 or shorter than a cycle is lengthened
//   to one period, rounded up to an even number of samples), so every burst
//   fades in and out over whole cycles and no sample jumps.
// - A frequency change while the carrier is held (DFCW with the gap omitted,
//   FSKCW) is a raised-cosine glide of the increment centred on its sample
//   (a plain step with no glide); the phase stays continuous either way and
//   the glide's symmetry leaves the phase after it where a step would. One
//   made while the key is up (the DFCW line pre-set for the next element), or
//   on the very sample of a rise, sets the frequency of the whole rise; one on
//   the very sample of a fall leaves the fall alone; so a burst rises and
//   falls on its own frequency whichever line changes first.
// - In Digital mode a key-on at sample E plays the digital signal from E: it
//   brings its own rise and fall, so an edge on time adds none. A key-on that
//   comes late keeps the symbols on their samples and ramps in over
//   DigitalFallMs from the first sample still to come. The key's fall, in any
//   mode, ends a digital transmission still sounding and a tone a former mode
//   left on.
// Changes are given in order of their samples; one that arrives after its
// rise should have begun is moved to the first sample that still lets its ramp
// run whole, and counted as late.
class ToneGenerator {
 public:
  explicit ToneGenerator(const SignalSettings& settings);

  // The lines from change.Sample on.
  void Change(const LineChange& change);
  void SetLines(std::int64_t sample, bool key, bool ptt) { Change({sample, key, ptt}); }
  // How the changes given from now on become the tone (a transmission in
  // another mode); the tone as given so far stays as it is.
  void SetShape(const SignalShape& shape);
  // Writes the next out.size() samples, from Position() on.
  void Render(std::span<float> out);

  std::int64_t Position() const { return FPosition; }
  // Samples of the longest rise, fall or glide; a change must be known half this before its sample.
  std::int64_t RampSamples() const { return FLeadSamples; }
  // Samples of a rise or fall of the shape now in force.
  std::int64_t ShapeRampSamples() const { return FRampSamples; }
  // Changes moved later because they came too late for their ramp.
  std::int64_t LateChanges() const { return FLate; }
  // Sample at which the last change took effect (later than asked when it was late).
  std::int64_t LastChangeSample() const { return FLastSample; }
  // Sample of the last carrier edge given (key on or off), or -1.
  std::int64_t LastEdge() const { return FLastEdge; }
  // The first sample after the last ramp or digital transmission given has ended (0 without one).
  std::int64_t SoundEnd() const { return std::max(FSoundEnd, FDigitalEnd); }
  bool KeyLine() const { return FKey; }
  bool PttLine() const { return FPtt; }
  // No carrier now and none to come from the changes given.
  bool Quiet() const { return FBase == 0 && FRamps.empty() && !FBursts[0].Signal && !FBursts[1].Signal; }
  // The digital signals of the transmissions still sounding (none: null). The
  // shape's own is read only by the changes given while it is in force.
  std::array<const digital::DigitalSignal*, 2> DigitalInUse() const {
    return {FBursts[0].Signal.get(), FBursts[1].Signal.get()};
  }
  // The increment of the phase per sample for a frequency, 2^64 to a turn.
  static std::uint64_t PhaseIncrement(double hz, std::int32_t sampleRate);

 private:
  struct Ramp {
    std::int64_t Start;   // first sample of the ramp
    std::int64_t Length;  // samples
    int Sign;             // +1 rise, -1 fall
  };
  struct FrequencyStep {
    std::int64_t Sample;  // where the step, or the glide, begins
    std::uint64_t Increment;
    std::int64_t Glide;  // samples; 0 a step
  };
  // A digital transmission from Start on: the signal's sample n - Start at sample n.
  struct DigitalBurst {
    SharedDigitalSignal Signal;  // none: the slot is free
    std::int64_t Start = 0;
    std::int64_t RiseStart = 0;   // a late start ramps in from here over RiseLength
    std::int64_t RiseLength = 0;  // 0: on time, the signal's own rise
    std::int64_t FallStart = std::numeric_limits<std::int64_t>::max();
    std::int64_t FallLength = 0;
    std::int64_t End() const;  // the first sample after it
    double Envelope(std::int64_t sample) const;
  };
  std::uint64_t IncrementFor(bool shifted) const { return shifted ? FShifted : FUnshifted; }
  bool Shifted(bool ptt) const { return (FMode == SignalMode::Dfcw || FMode == SignalMode::Fskcw) && ptt; }
  void ChangeTone(const LineChange& change);
  void StartDigital(std::int64_t sample);
  void FallDigital(std::int64_t sample);
  void RenderTone(std::span<float> out);
  void AddDigital(std::int64_t first, std::span<float> out);
  void AddStep(FrequencyStep step);
  void Begin(const FrequencyStep& step);
  std::uint64_t Gliding();  // the increment of the sample at FPosition within a glide

  std::int32_t FSampleRate;
  double FLowestHz;  // of either frequency
  SignalMode FMode = SignalMode::Qrss;
  double FLevel;
  std::uint64_t FUnshifted;
  std::uint64_t FShifted;
  std::int64_t FLeadSamples;
  std::int64_t FRampSamples = 0;
  std::int64_t FGlideSamples = 0;

  // Lines as given so far (at the sample of the last change).
  bool FKey = false;
  bool FPtt = false;
  bool FToneOn = false;  // the tone's carrier, as the key line in a tone mode made it
  bool FShiftGiven = false;  // the frequency of the last change: not Shifted(FPtt) once the mode changed
  std::int64_t FLastSample = 0;
  std::int64_t FLastEdge = -1;
  std::int64_t FLastRiseStart = -1;  // the first sample of the last rise, while the carrier is on
  std::int64_t FLastStepAt = -1;     // the sample of a frequency change under the carrier, up to the next change
  FrequencyStep FLastStep{0, 0, 0};
  std::int64_t FSoundEnd = 0;
  std::int64_t FLate = 0;

  // Rendering state.
  std::int64_t FPosition = 0;
  std::uint64_t FPhase = 0;
  std::uint64_t FIncrement;
  std::uint64_t FGlideFrom = 0;  // a glide under way: from, to, its first sample and length
  std::uint64_t FGlideTo = 0;
  std::int64_t FGlideStart = 0;
  std::int64_t FGlideLength = 0;
  int FBase = 0;  // the envelope once every ramp begun has ended: 0 or 1
  SampleQueue<Ramp> FRamps;
  SampleQueue<FrequencyStep> FSteps;

  SharedDigitalSignal FDigital;  // the shape's: what the next key-on plays
  std::int64_t FDigitalFall;     // samples of DigitalFallMs
  std::int64_t FDigitalEnd = 0;  // the first sample after the last digital transmission given
  // The transmission playing and one still fading out under a new start.
  std::array<DigitalBurst, 2> FBursts;
  std::array<float, 1024> FDigitalBlock{};
};

}  // namespace vorel::hw::audio
