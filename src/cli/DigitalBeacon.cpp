/*
 * Does the work of render and duration when the digital beacon is chosen. Both start from
 * ChosenDigital and share its three outcomes: a refusal ends the command with ExitUsage, no beacon
 * chosen gives nullopt so that the caller goes on with its other modes, and a usable configuration
 * is rendered or timed. RenderDigital builds the signal at the chosen rate, places the key line's
 * rise and fall in samples and hands both to the WAV renderer, while DigitalDuration only prints
 * figures.
 */
#include "cli/DigitalBeacon.h"

#include <charconv>
#include <cstdio>

#include "hw/audio/AudioOutput.h"
#include "hw/audio/BeaconSignal.h"
#include "hw/audio/WavRenderer.h"
#include "settings/AudioConfig.h"
#include "settings/DigitalConfig.h"

namespace vorel::cli {

namespace {

// The help of --rate and the messages in RenderRateOf spell out the default and the limits as
// text, so a change of these constants has to be made there too.
constexpr std::int32_t DefaultRate = 48'000;
// The rates of sound cards; whether the tones fit below half of it is the signal's check.
constexpr std::int32_t MinRate = 8'000;
constexpr std::int32_t MaxRate = 192'000;

}  // namespace

std::optional<settings::DigitalConfig> ChosenDigital(CommandContext& c, bool& refused) {
  settings::DigitalConfig digital = settings::ReadDigitalConfig(c.Side);
  // Bad values count only when the beacon is chosen, so they do not stop a Morse mode; a problem
  // with the choice itself always refuses. An empty result has two meanings, and callers must look
  // at refused to tell them apart.
  refused = !digital.ChoiceProblem.empty() || (digital.Chosen && !digital.Problems.empty());
  if (!digital.ChoiceProblem.empty()) c.Err << digital.ChoiceProblem << '\n';
  if (!digital.Chosen || refused) {
    if (digital.Chosen)
      for (const std::string& problem : digital.Problems) c.Err << problem << '\n';
    return std::nullopt;
  }
  return digital;
}

namespace {

std::string Seconds(std::int64_t ns) {
  char text[32];
  // Fits with room to spare: the largest 64-bit count of ns is about 9.2e9 seconds.
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(ns) / 1e9);
  return text;
}

}  // namespace

std::int32_t RenderRateOf(const CommandContext& c) {
  const std::optional<std::string> text = c.Args.Value("--rate");
  if (!text) return DefaultRate;
  std::int32_t rate = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), rate);
  // from_chars stops at the first character that is no digit, so the test of end is what refuses
  // 48k, read as 48 with the k left over. A number too large for 32 bits comes back as an error.
  if (text->empty() || error != std::errc{} || end != text->data() + text->size() || rate < MinRate || rate > MaxRate)
    throw UsageError("render --rate takes a sample rate from 8000 to 192000 Hz, not '" + *text + "'");
  return rate;
}

CommandOption RateOption() {
  return {"--rate", "HZ",
          "the sample rate of the digital beacon or of a timetable's cycle (48000; 12000 is what the\n"
          "          decoders read)"};
}

std::optional<int> RenderDigital(CommandContext& c, const std::string& path) {
  bool refused = false;
  const std::optional<settings::DigitalConfig> digital = ChosenDigital(c, refused);
  if (refused) return ExitUsage;
  if (!digital) {
    // A timetable's cycle takes --rate too, so a caller that renders one must do so before it
    // calls this, or the option is refused here.
    if (c.Args.Has("--rate"))
      throw UsageError("render --rate is for the digital beacon ([mode] digital=1) or a timetable's cycle");
    return std::nullopt;
  }
  // simulate's options place a Morse transmission on a simulated clock; the
  // digital beacon's file is always one whole period.
  for (const auto& [option, value] : c.Args.Options)
    if (option != "--wav" && option != "--rate")
      throw UsageError("render " + option + " is for the Morse modes: the digital beacon renders one whole period");
  const std::int32_t rate = RenderRateOf(c);
  const settings::AudioConfig audio = settings::ReadAudioConfig(c.Side);
  // The dereference relies on ChosenDigital having turned away a configuration with problems.
  const digital::BeaconMessage message = *digital->Message();
  const hw::audio::BeaconSignal beacon = hw::audio::BuildBeaconSignal(*digital, audio, rate);
  if (!beacon.Signal) {
    c.Err << "render --rate " << rate << ": " << beacon.Problem << '\n';
    return ExitUsage;
  }
  // As the sound card plays it: the key line rises on the first symbol's
  // sample, a second into the file, and falls after the last.
  hw::audio::SignalSettings signal = hw::audio::SignalFor(audio, hw::audio::SignalMode::Digital);
  signal.SampleRate = rate;
  signal.Digital = beacon.Signal;
  // Divides before multiplying, so the delay counts in whole seconds: 1 s at 48000 Hz is sample
  // 48000. A fraction of a second would be lost.
  const std::int64_t startSample = digital::StartDelayNs / 1'000'000'000 * rate;
  const hw::audio::LineChange lines[] = {{startSample, true, false},
                                         {startSample + beacon.Signal->TotalSamples(), false, false}};
  // The file's length comes from the period and not from the signal: a period of 120 s at 48000 Hz
  // makes 5760000 samples.
  const std::int64_t total = std::int64_t{digital::PeriodSeconds(digital->Mode)} * rate;
  if (const std::string error = hw::audio::RenderWav(path, signal, lines, total); !error.empty()) {
    c.Err << error << '\n';
    return ExitFailure;
  }
  c.Out << path << ": " << total << " samples at " << rate << " Hz, " << digital::ModeName(digital->Mode) << ' '
        << digital::MessageText(message) << " at " << settings::FormatCentiHz(digital->AudioCentiHz)
        << " Hz from 1 s\n";
  return ExitOk;
}

std::optional<int> DigitalDuration(CommandContext& c) {
  bool refused = false;
  const std::optional<settings::DigitalConfig> digital = ChosenDigital(c, refused);
  if (refused) return ExitUsage;
  if (!digital) return std::nullopt;
  // The length follows from the mode alone; the message does not enter into it.
  const std::int64_t ns = digital::TransmissionNs(digital->Mode);
  c.Out << "Mode=" << digital::ModeName(digital->Mode) << '\n'
        << "Message=" << digital::MessageText(*digital->Message()) << '\n'
        << "TransmissionSeconds=" << Seconds(ns) << '\n'
        << "PeriodSeconds=" << digital::PeriodSeconds(digital->Mode) << '\n'
        << "StartSeconds=" << Seconds(digital::StartDelayNs) << '\n';
  return ExitOk;
}

}  // namespace vorel::cli
