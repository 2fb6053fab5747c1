// The time of day in the local zone or in UTC, and the clock's health as the
// kernel tells it.
#include <gtest/gtest.h>
#include <sys/timex.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "hw/ClockHealth.h"
#include "hw/KernelClockHealth.h"
#include "hw/SystemClock.h"

namespace vorel::hw {
namespace {

constexpr std::int32_t DayMs = 86'400'000;
constexpr std::int32_t HourMs = 3'600'000;

// TZ for one test, put back after it.
class ZoneFixture : public ::testing::Test {
 protected:
  ZoneFixture() {
    if (const char* tz = std::getenv("TZ")) FSaved = tz;
  }
  ~ZoneFixture() override {
    if (FSaved) ::setenv("TZ", FSaved->c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }
  static void UseZone(const char* zone) {
    ::setenv("TZ", zone, 1);
    ::tzset();
  }

 private:
  std::optional<std::string> FSaved;
};

using SystemClockZones = ZoneFixture;

// Local minus UTC, folded into one day, read as close together as the clock allows.
std::int32_t LocalAheadOfUtcMs(SystemClock& clock) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    clock.SetUtc(true);
    const std::int32_t utc = clock.NowMs();
    clock.SetUtc(false);
    const std::int32_t local = clock.NowMs();
    clock.SetUtc(true);
    const std::int32_t utcAfter = clock.NowMs();
    // Midnight UTC or a stall between the readings: try again.
    if (utcAfter >= utc && utcAfter - utc < 5) return ((local - utc) % DayMs + DayMs) % DayMs;
  }
  ADD_FAILURE() << "the clock never held still for two readings";
  return -1;
}

TEST_F(SystemClockZones, UtcIgnoresTheLocalZoneAndItsHalfHour) {
  struct Case {
    const char* Zone;
    std::int32_t AheadMs;  // in December: no daylight-saving time north of the equator
  };
  const Case cases[] = {
      {"UTC", 0},
      {"Asia/Kolkata", 5 * HourMs + HourMs / 2},  // local hours fall on UTC half hours
      {"America/St_Johns", DayMs - 3 * HourMs - HourMs / 2},
      {"Asia/Kathmandu", 5 * HourMs + 45 * 60'000},  // even local 10-minute marks miss UTC's
  };
  const std::time_t now = std::time(nullptr);
  std::tm utcNow{};
  ::gmtime_r(&now, &utcNow);
  for (const Case& c : cases) {
    UseZone(c.Zone);
    SystemClock clock;
    std::tm local{};
    ::localtime_r(&now, &local);
    // Away from the summer, the zone's plain offset; else what the zone says today.
    const std::int32_t expected =
        local.tm_isdst > 0 ? static_cast<std::int32_t>(((local.tm_gmtoff * 1000) % DayMs + DayMs) % DayMs) : c.AheadMs;
    const std::int32_t ahead = LocalAheadOfUtcMs(clock);
    EXPECT_LE(std::abs(ahead - expected), 5) << c.Zone << ": local is " << ahead << " ms ahead";
  }
  SystemClock utcClock;
  utcClock.SetUtc(true);
  const std::int32_t utcMs = utcClock.NowMs();
  const std::int32_t expectedMs = ((utcNow.tm_hour * 60 + utcNow.tm_min) * 60 + utcNow.tm_sec) * 1000;
  EXPECT_LE(((utcMs - expectedMs) % DayMs + DayMs) % DayMs, 2000) << "UTC reads as the system's UTC";
}

TEST_F(SystemClockZones, LocalTimeIsTheDefault) {
  UseZone("Asia/Kolkata");
  SystemClock clock;
  EXPECT_FALSE(clock.Utc());
  const std::int32_t local = clock.NowMs();
  clock.SetUtc(true);
  EXPECT_TRUE(clock.Utc());
  EXPECT_GT(((local - clock.NowMs()) % DayMs + DayMs) % DayMs, 5 * HourMs);
}

TEST(ClockHealthOfKernel, ResultAndStatusBitsTellTheState) {
  struct Case {
    int Result;
    int Status;
    bool Known;
    bool Synchronised;
  };
  const Case cases[] = {
      {TIME_OK, 0, true, true},
      {TIME_OK, STA_PLL, true, true},                       // ntpd's phase-locked loop
      {TIME_INS, STA_PLL | STA_INS, true, true},            // a leap second announced
      {TIME_ERROR, STA_UNSYNC, true, false},                // no time source: a free-running clock
      {TIME_OK, STA_UNSYNC, true, false},                   // the flag alone is enough
      {TIME_ERROR, STA_PLL | STA_PPSSIGNAL, true, false},   // the PPS it followed is lost
      {-1, 0, false, false},                                // the call failed
  };
  for (const Case& c : cases) {
    const ClockHealthState state = ClockHealthOf(c.Result, c.Status, 2'500, 90'000);
    EXPECT_EQ(state.Known, c.Known) << c.Result << "/" << c.Status;
    EXPECT_EQ(state.Synchronised, c.Synchronised) << c.Result << "/" << c.Status;
    if (c.Known) {
      EXPECT_EQ(state.EstimatedErrorUs, 2'500);
      EXPECT_EQ(state.MaxErrorUs, 90'000);
    }
  }
}

TEST(ClockHealthOfKernel, ReadsWithoutPrivilegeAndChangesNothing) {
  timex before{};
  ASSERT_NE(::ntp_adjtime(&before), -1);
  KernelClockHealth kernel;
  const ClockHealthState state = kernel.Read();
  EXPECT_TRUE(state.Known) << "modes 0 is a plain read, allowed to every user";
  EXPECT_GE(state.EstimatedErrorUs, 0);
  EXPECT_GE(state.MaxErrorUs, 0);
  timex after{};
  ASSERT_NE(::ntp_adjtime(&after), -1);
  EXPECT_EQ(after.status, before.status);
  EXPECT_EQ(after.freq, before.freq);
  EXPECT_EQ(state.Synchronised, (after.status & STA_UNSYNC) == 0) << "as the state bits read before and after";
}

TEST(DescribeClockHealth, TheWordsBesideTheTime) {
  struct Case {
    ClockHealthState State;
    const char* Text;
  };
  const Case cases[] = {
      {{.Known = true, .Synchronised = true, .EstimatedErrorUs = 3'000, .MaxErrorUs = 40'000},
       "clock synchronised, \u00b13 ms"},
      {{.Known = true, .Synchronised = true, .EstimatedErrorUs = 2'001}, "clock synchronised, \u00b13 ms"},
      {{.Known = true, .Synchronised = true, .EstimatedErrorUs = 400}, "clock synchronised, \u00b11 ms"},
      {{.Known = true, .Synchronised = true, .EstimatedErrorUs = 0}, "clock synchronised, \u00b11 ms"},
      {{.Known = true, .Synchronised = true, .EstimatedErrorUs = 16'000'000}, "clock synchronised, \u00b116000 ms"},
      {{.Known = true, .Synchronised = false, .EstimatedErrorUs = 16'000'000}, "clock NOT synchronised"},
      {{.Known = false, .Synchronised = true}, "clock state unknown"},
      {{}, "clock state unknown"},
  };
  for (const Case& c : cases) EXPECT_EQ(DescribeClockHealth(c.State), c.Text);
}

}  // namespace
}  // namespace vorel::hw
