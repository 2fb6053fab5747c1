/*
 * Turns the simulation options into a clock, tick jitter and a run length, and drives an
 * engine::Simulator with them. The parsers return a default for an option that was not given and
 * throw UsageError for a value they cannot take. RunSimulation does all its parsing and asks
 * whether the start is allowed before it builds the Simulator, so a bad value or a refusal leaves
 * no run half done. The Simulator works on c.Settings itself, which the QSO start relies on.
 */
#include "cli/SimulationRun.h"

#include <charconv>
#include <string>

#include "cli/SettingFields.h"
#include "cli/TransmitStart.h"
#include "settings/ClockConfig.h"

namespace vorel::cli {

namespace {

constexpr std::int32_t DefaultStartMs = 12 * 3'600'000;
constexpr std::int64_t DefaultForSeconds = 86'400;
// In ms this is 31,622,400,000, more than 32 bits hold, hence the 64-bit lengths.
constexpr std::int64_t MaxForSeconds = 366 * 86'400;  // a year of simulated time takes about a minute
constexpr std::int64_t DefaultEpochDay = 10'957;      // 2000-01-01: a winter day, no change of the offset
constexpr std::int64_t MaxStepSeconds = 366 * 86'400;
constexpr std::int64_t MaxJitterMs = 10'000;
constexpr std::int64_t DefaultSeed = 1;  // fixed, so that a run repeats
constexpr std::int64_t MaxSeed = 999'999'999'999;

// Digits only, as a number; nothing when the text is empty or not all digits.
std::optional<std::int64_t> Digits(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars reads a leading minus into a signed type, so that is refused here; a plus or a
  // space it refuses itself. A number too large for 64 bits sets error, and an end before the
  // text's end means something follows the digits, as in 12x.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || text.front() == '-') {
    return std::nullopt;
  }
  return value;
}

// "HH:MM:SS" or "HH:MM:SS.mmm" to ms since midnight; nothing for another shape.
std::optional<std::int32_t> TimeOfDay(std::string_view v) {
  const auto field = [v](std::size_t at, std::size_t n) { return Digits(v.substr(at, n)); };
  // The length is tested first, so the indexes and the substr calls below stay inside the text.
  const bool shaped = (v.size() == 8 || (v.size() == 12 && v[8] == '.')) && v[2] == ':' && v[5] == ':';
  const auto h = shaped ? field(0, 2) : std::nullopt;
  const auto m = shaped ? field(3, 2) : std::nullopt;
  const auto s = shaped ? field(6, 2) : std::nullopt;
  const auto ms = v.size() == 12 ? field(9, 3) : std::optional<std::int64_t>(0);
  if (!h || !m || !s || !ms || *h > 23 || *m > 59 || *s > 59) return std::nullopt;
  // 12:34:56.789 gives 754 minutes, 45,296 seconds, then 45,296,789 ms. The largest result,
  // 23:59:59.999, is 86,399,999 and fits 32 bits.
  return static_cast<std::int32_t>(((*h * 60 + *m) * 60 + *s) * 1000 + *ms);
}

std::int32_t ParseAt(const std::optional<std::string>& value) {
  if (!value) return DefaultStartMs;
  const std::optional<std::int32_t> ms = TimeOfDay(*value);
  if (!ms) throw UsageError("--at takes a time of day HH:MM:SS or HH:MM:SS.mmm, not '" + *value + "'");
  return *ms;
}

// "YYYY-MM-DD" to days since 1970-01-01.
std::int64_t ParseDate(const std::optional<std::string>& value) {
  if (!value) return DefaultEpochDay;
  const std::string_view v = *value;
  const bool shaped = v.size() == 10 && v[4] == '-' && v[7] == '-';
  const auto y = shaped ? Digits(v.substr(0, 4)) : std::nullopt;
  const auto m = shaped ? Digits(v.substr(5, 2)) : std::nullopt;
  const auto d = shaped ? Digits(v.substr(8, 2)) : std::nullopt;
  // EpochDayOf may also give nothing; that ends in the same message as a wrong shape or a year out
  // of range.
  const std::optional<std::int64_t> day =
      y && m && d && *y >= 1970 && *y <= 2199
          ? engine::EpochDayOf(static_cast<int>(*y), static_cast<int>(*m), static_cast<int>(*d))
          : std::nullopt;
  if (!day) throw UsageError("--date takes a date YYYY-MM-DD from 1970 to 2199, not '" + *value + "'");
  return *day;
}

std::string ParseZone(const std::optional<std::string>& value) {
  if (!value) return {};
  if (!engine::ZoneKnown(*value)) {
    throw UsageError("--tz takes a zone of the system's tzdata (Europe/Brussels, UTC), not '" + *value + "'");
  }
  return *value;
}

// "[+|-]SECONDS[.mmm]" to ms.
std::optional<std::int64_t> SignedSeconds(std::string_view v) {
  // The sign is taken off first because Digits refuses one, and kept apart so that -0.25 does not
  // lose it with its whole part of 0.
  const bool negative = !v.empty() && v.front() == '-';
  if (!v.empty() && (v.front() == '-' || v.front() == '+')) v.remove_prefix(1);
  const std::size_t point = v.find('.');
  const auto whole = Digits(v.substr(0, point));
  std::optional<std::int64_t> millis = 0;
  if (point != std::string_view::npos) {
    std::string fraction(v.substr(point + 1));
    if (fraction.empty() || fraction.size() > 3) return std::nullopt;
    // Padded on the right to three digits, so the fraction reads as ms: 1.5 becomes 1 and 500,
    // which is 1500 ms, and 1.05 becomes 1050.
    fraction.append(3 - fraction.size(), '0');
    millis = Digits(fraction);
  }
  // The cap comes before the multiplication, which therefore cannot overflow. A missing whole
  // part, as in .5, is refused too.
  if (!whole || !millis || *whole > MaxStepSeconds) return std::nullopt;
  const std::int64_t ms = *whole * 1000 + *millis;
  return negative ? -ms : ms;
}

// "HH:MM:SS[.mmm]=[+|-]SECONDS[.mmm]", each given once.
std::vector<engine::SimClockStep> ParseSteps(const std::vector<std::string>& values) {
  std::vector<engine::SimClockStep> steps;
  for (const std::string& v : values) {
    // Splits at the first equals sign; a second one lands in the seconds and is refused there.
    // 02:00:00=-1.5 becomes 7,200,000 ms of the day and a jump of -1500 ms.
    const std::size_t equals = v.find('=');
    const std::optional<std::int32_t> at =
        equals == std::string::npos ? std::nullopt : TimeOfDay(std::string_view(v).substr(0, equals));
    const std::optional<std::int64_t> delta =
        equals == std::string::npos ? std::nullopt : SignedSeconds(std::string_view(v).substr(equals + 1));
    if (!at || !delta) {
      throw UsageError("--step takes HH:MM:SS[.mmm]=[+|-]SECONDS[.mmm] (at most " + std::to_string(MaxStepSeconds) +
                       " s), not '" + v + "'");
    }
    steps.push_back({*at, *delta});
  }
  return steps;
}

// Both ends of 0 .. max are allowed. The fallback is returned unchecked, so it must itself lie in
// that range; option serves only the message.
std::int64_t ParseWhole(const std::optional<std::string>& value, std::string_view option, std::int64_t fallback,
                        std::int64_t max) {
  if (!value) return fallback;
  const auto n = Digits(*value);
  if (!n || *n > max) {
    throw UsageError(std::string(option) + " takes a whole number from 0 to " + std::to_string(max) + ", not '" +
                     *value + "'");
  }
  return *n;
}

std::int64_t ParseForMs(const std::optional<std::string>& value) {
  if (!value) return DefaultForSeconds * 1000;
  const auto seconds = Digits(*value);
  // Compared in seconds, before the conversion to ms, so a huge value cannot overflow it. 0 is
  // accepted.
  if (!seconds || *seconds > MaxForSeconds) {
    throw UsageError("--for takes whole seconds from 0 to " + std::to_string(MaxForSeconds) + ", not '" + *value +
                     "'");
  }
  return *seconds * 1000;
}

}  // namespace

std::vector<CommandOption> SimulationOptions() {
  return {{"--at", "HH:MM:SS[.mmm]", "the simulated clock's start (default 12:00:00.000)"},
          {"--later", "HHMMSS", "start at this time of day, as Start > Later"},
          {"--for", "SECONDS", "stop after this much simulated time (default 86400)"},
          {"--states", "", "also log every change of the engine state"},
          {"--qso", "TEXT", "one QSO transmission of TEXT at the QSO dot length instead"},
          {"--date", "YYYY-MM-DD", "the simulated clock's date (default 2000-01-01); matters with --tz"},
          {"--tz", "ZONE", "run the clock in this zone of the system's tzdata (Europe/Brussels), so\n"
                           "          daylight-saving changes happen where they fall (default: no zone)"},
          {"--step", "HH:MM:SS[.mmm]=[+|-]SECONDS", "the wall clock jumps by SECONDS when it shows this time\n"
                                                     "          of day (repeatable; each step once)"},
          {"--jitter", "MS", "every tick late by a random 0 .. MS ms, as on a loaded machine (default 0)"},
          {"--seed", "N", "the seed of --jitter (default 1: runs repeat)"}};
}

engine::SimClockSetup SimulationClock(const CommandContext& c) {
  engine::SimClockSetup clock;
  clock.StartMs = ParseAt(c.Args.Value("--at"));
  clock.EpochDay = ParseDate(c.Args.Value("--date"));
  clock.Zone = ParseZone(c.Args.Value("--tz"));
  // The one field here that comes from the side configuration and not from an option.
  clock.ShowsUtc = settings::ClockIsUtc(c.Side);
  clock.Steps = ParseSteps(c.Args.Values("--step"));
  return clock;
}

TickJitter SimulationJitter(const CommandContext& c) {
  // ParseWhole never returns a negative number, so the cast to unsigned keeps the seed's value.
  return {.MaxMs = ParseWhole(c.Args.Value("--jitter"), "--jitter", 0, MaxJitterMs),
          .Seed = static_cast<std::uint64_t>(ParseWhole(c.Args.Value("--seed"), "--seed", DefaultSeed, MaxSeed))};
}

std::optional<SimulationRun> RunSimulation(CommandContext& c, const SimulationUse& use) {
  const engine::SimClockSetup clock = SimulationClock(c);
  const std::int32_t startMs = clock.StartMs;
  std::int64_t forMs = ParseForMs(c.Args.Value("--for"));
  // The default length is cut as well: with a cap of 600 and no --for, the message names 86400 and
  // the run lasts 600,000 ms.
  if (use.MaxForSeconds && forMs > *use.MaxForSeconds * 1000) {
    c.Err << "vorel-cli: --for " << forMs / 1000 << " is cut to " << *use.MaxForSeconds << " s: " << use.CapReason
          << '\n';
    forMs = *use.MaxForSeconds * 1000;
  }
  const TickJitter jitter = SimulationJitter(c);
  // Checked as the QSO line's edit box takes it; the Latin-1 the engine sends.
  std::optional<std::string> qsoText = c.Args.Value("--qso");
  if (qsoText) qsoText = CwText("--qso", *qsoText, core::Text70::MaxLength());
  const bool startNow = TakeStartTime(c);
  if (!StartAllowed(c, !qsoText)) return std::nullopt;

  // The log, jitter and stream are set before the transmission is opened, so they apply from its
  // first event.
  engine::Simulator sim(c.Settings, clock);
  sim.SetLogStates(c.Args.Has("--states"));
  sim.SetTickJitter(jitter.MaxMs, jitter.Seed);
  if (use.Stream) sim.StreamLogTo(use.Stream);
  if (qsoText) {
    // OpenQso empties the StartTime the simulator reads, so it is copied first and, for a later
    // start, put back before SendQso. A start now leaves it empty.
    const core::Text6 startTime = c.Settings.StartTime;
    sim.OpenQso();  // empties StartTime, as entering QSO mode does
    if (!startNow) c.Settings.StartTime = startTime;
    sim.SendQso(*qsoText);
  } else {
    sim.OpenTransmit(startNow);
  }
  SimulationRun run;
  run.End = sim.RunFor(forMs);
  run.Events = sim.Log().Events();
  run.StartMs = startMs;
  // A time of day, so it can be less than StartMs: 20 s from 23:59:50 end at 00:00:10, which is
  // 10,000. Take a duration from ElapsedMs, not from the difference.
  run.EndMs = sim.Clock().TimeOfDayMs();
  run.ElapsedMs = sim.Clock().ElapsedMs();
  return run;
}

}  // namespace vorel::cli
