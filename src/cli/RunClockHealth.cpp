/*
 * Keeps the last clock reading in FLast, which CheckAtStart fills and Poll compares with each new
 * one. CheckAtStart should come before Watch, or the first poll compares with a default state
 * instead of a real reading.
 */
#include "cli/RunClockHealth.h"

#include <string>

namespace vorel::cli {

RunClockHealth::RunClockHealth(hw::IClockHealth& source, bool utc) : FSource(source), FUtc(utc) {
  FTimer.setInterval(PollIntervalMs);
  QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
}

bool RunClockHealth::CheckAtStart(bool timedStart, bool requireSynced, std::ostream& err) {
  FLast = FSource.Read();
  const std::string health = hw::DescribeClockHealth(FLast);
  err << "vorel-cli: " << health << "; times of day are " << (FUtc ? "UTC" : "local time") << '\n';
  // Unknown counts as not synchronised here and is refused under requireSynced; without that
  // option it passes without the warning below.
  const bool synchronised = FLast.Known && FLast.Synchronised;
  if (requireSynced && !synchronised) {
    err << "vorel-cli: " << health << " and --require-synced-clock was given: nothing is sent\n";
    return false;
  }
  if (timedStart && FLast.Known && !FLast.Synchronised) {
    err << "vorel-cli: warning: the clock is not synchronised: the transmission may start off its instant\n";
  }
  return true;
}

void RunClockHealth::Watch(std::function<void(std::string_view)> say) {
  FSay = std::move(say);
  FTimer.start();
}

void RunClockHealth::Poll() {
  const hw::ClockHealthState now = FSource.Read();
  // Synchronised is compared only while the state is known, so two unknown readings in a row say
  // nothing.
  const bool changed = now.Known != FLast.Known || (now.Known && now.Synchronised != FLast.Synchronised);
  FLast = now;
  if (changed && FSay) FSay(hw::DescribeClockHealth(now));
}

}  // namespace vorel::cli
