#include "cli/SimulationRun.h"

#include <charconv>
#include <string>

#include "cli/TransmitStart.h"

namespace vorel::cli {

namespace {

constexpr std::int32_t DefaultStartMs = 12 * 3'600'000;
constexpr std::int64_t DefaultForSeconds = 86'400;
constexpr std::int64_t MaxForSeconds = 366 * 86'400;  // a year of simulated time takes about a minute

// Digits only, as a number; nothing when the text is empty or not all digits.
std::optional<std::int64_t> Digits(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || text.front() == '-') {
    return std::nullopt;
  }
  return value;
}

// "HH:MM:SS" or "HH:MM:SS.mmm" to ms since midnight.
std::int32_t ParseAt(const std::optional<std::string>& value) {
  if (!value) return DefaultStartMs;
  const std::string& v = *value;
  const auto field = [&v](std::size_t at, std::size_t n) { return Digits(std::string_view(v).substr(at, n)); };
  const bool shaped = (v.size() == 8 || (v.size() == 12 && v[8] == '.')) && v[2] == ':' && v[5] == ':';
  const auto h = shaped ? field(0, 2) : std::nullopt;
  const auto m = shaped ? field(3, 2) : std::nullopt;
  const auto s = shaped ? field(6, 2) : std::nullopt;
  const auto ms = v.size() == 12 ? field(9, 3) : std::optional<std::int64_t>(0);
  if (!h || !m || !s || !ms || *h > 23 || *m > 59 || *s > 59) {
    throw UsageError("--at takes a time of day HH:MM:SS or HH:MM:SS.mmm, not '" + v + "'");
  }
  return static_cast<std::int32_t>(((*h * 60 + *m) * 60 + *s) * 1000 + *ms);
}

std::int64_t ParseForMs(const std::optional<std::string>& value) {
  if (!value) return DefaultForSeconds * 1000;
  const auto seconds = Digits(*value);
  if (!seconds || *seconds > MaxForSeconds) {
    throw UsageError("--for takes whole seconds from 0 to " + std::to_string(MaxForSeconds) + ", not '" + *value +
                     "'");
  }
  return *seconds * 1000;
}

}  // namespace

std::vector<OptionSpec> SimulationOptions() {
  return {{"--at", "HH:MM:SS[.mmm]", "the simulated clock's start (default 12:00:00.000)"},
          {"--later", "HHMMSS", "start at this time of day, as Start > Later"},
          {"--for", "SECONDS", "stop after this much simulated time (default 86400)"},
          {"--states", "", "also log every change of the engine state"},
          {"--qso", "TEXT", "one QSO transmission of TEXT at the QSO dot length instead"}};
}

std::optional<SimulationRun> RunSimulation(CommandContext& c) {
  const std::int32_t startMs = ParseAt(c.Args.Value("--at"));
  const std::int64_t forMs = ParseForMs(c.Args.Value("--for"));
  const std::optional<std::string> qsoText = c.Args.Value("--qso");
  const bool startNow = TakeStartTime(c);
  if (!StartAllowed(c, !qsoText)) return std::nullopt;

  engine::Simulator sim(c.Settings, startMs);
  sim.SetLogStates(c.Args.Has("--states"));
  if (qsoText) {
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
  run.EndMs = sim.Clock().TimeOfDayMs();
  run.ElapsedMs = sim.Clock().ElapsedMs();
  return run;
}

}  // namespace vorel::cli
