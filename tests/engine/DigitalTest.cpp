// The digital beacon on the simulated clock: PTT on a period's boundary of
// UTC whatever the clock shows, the first symbol 1 s after it, the last the
// protocol's length later, repeats on whole periods, the share, Cancel.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "engine/DigitalTestSupport.h"
#include "engine/DigitalPeriods.h"
#include "engine/NextStart.h"
#include "engine/StartChecks.h"

namespace vorel::engine {
namespace {

using namespace testing;
using digital::DigitalMode;

// One start of a beacon: the mode, the zone its clock shows and the time shown when it starts. The
// expected instants are not in the table; the test works them out from the mode's period and the
// start in UTC.
struct AlignCase {
  const char* Name;
  DigitalMode Mode;
  const char* Zone;  // "" a clock in UTC
  const char* Start;  // shown
};

class DigitalAlignment : public ::testing::TestWithParam<AlignCase> {};

TEST_P(DigitalAlignment, PttOnTheBoundaryTheSymbolsOneSecondAfterForTheProtocolsLength) {
  const AlignCase& c = GetParam();
  // The start is given on the clock's face, while every boundary is checked in UTC. 06:10:00 in
  // Kathmandu is 00:25:00 UTC, so the 30-minute mode begins its period at 00:30 UTC, which that
  // clock shows as 06:15.
  DigitalRun run(DigitalSettings(c.Mode), Clock(c.Start), c.Zone);
  // The first symbol comes less than a period and 2 s after the start, and the transmission fits
  // in one period, so two periods and a minute are enough for the run to close by itself instead
  // of stopping at the limit.
  EXPECT_EQ(run.Start(2 * ProtocolPeriodMs(c.Mode) + Minute), SimEnd::Closed);
  // The order matters to the indexes below: key on is logged before the digital start of the same
  // instant, and key off before the digital end. An entry that carries more text, as the digital
  // start does, is found by how it begins.
  const std::vector<UtcEvent> e = run.Events({"ptt on", "key on", "digital start", "key off", "digital end", "ptt off"});
  ASSERT_EQ(e.size(), 6u);
  const std::int64_t period = ProtocolPeriodMs(c.Mode);
  const std::int64_t first = e[1].UtcMs;
  EXPECT_EQ(e[1].What, "key on");
  EXPECT_EQ(((first - 1000) % period + period) % period, 0) << "1 s after a boundary of UTC";
  // This bound and the next leave exactly one boundary. From 11:59:58.900 the symbol at 12:00:01
  // is 2100 ms away and is taken; from 11:59:59.100 it is 1900 ms away, so the beacon waits for
  // 12:02:01.
  EXPECT_GE(first - run.UtcStartMs(), 2000) << "PTT and the sound card get their lead";
  EXPECT_LT(first - period - run.UtcStartMs(), 2000) << "the first period that leaves it";
  EXPECT_EQ(e[0].What, "ptt on");
  EXPECT_GE(e[0].UtcMs, first - 1000) << "PTT at the boundary's tick";
  EXPECT_LT(e[0].UtcMs, first - 1000 + 100);
  EXPECT_EQ(e[2].UtcMs, first);
  EXPECT_EQ(e[2].What, std::string("digital start ") + digital::ModeName(c.Mode) + " G4ABC IO91 37 at 1500.00 Hz");
  EXPECT_EQ(e[3].What, "key off");
  EXPECT_EQ(e[3].UtcMs - first, ProtocolLengthMs(c.Mode));
  EXPECT_EQ(e[4].What, "digital end");
  EXPECT_EQ(e[4].UtcMs, e[3].UtcMs);
  EXPECT_EQ(e[5].What, "ptt off");
  // PTT has to outlast the key, or the end of the last symbol would be cut; it may stay on for 100
  // ms at most.
  EXPECT_GT(e[5].UtcMs, e[3].UtcMs) << "PTT falls after the last symbol";
  EXPECT_LE(e[5].UtcMs, e[3].UtcMs + 100);
}

// The rows cover both sides of the 2 s lead, a wait across midnight (23:58:00) and offsets that
// are not whole hours. 00:29:59 is the exact limit: the symbol at 00:30:01 is just 2000 ms away
// and still counts as in time.
INSTANTIATE_TEST_SUITE_P(
    Table, DigitalAlignment,
    ::testing::Values(AlignCase{"Wspr2AtNoonUtc", DigitalMode::Wspr2, "", "12:00:00"},
                      AlignCase{"Wspr2JustTooLate", DigitalMode::Wspr2, "", "11:59:59.100"},
                      AlignCase{"Wspr2JustInTime", DigitalMode::Wspr2, "", "11:59:58.900"},
                      AlignCase{"Wspr2OddMinuteUtc", DigitalMode::Wspr2, "", "12:01:30"},
                      AlignCase{"Fst4w120Brussels", DigitalMode::Fst4w120, "Europe/Brussels", "14:03:10"},
                      AlignCase{"Fst4w300Utc", DigitalMode::Fst4w300, "", "23:58:00"},
                      AlignCase{"Fst4w300Kathmandu", DigitalMode::Fst4w300, "Asia/Kathmandu", "17:46:00"},
                      AlignCase{"Fst4w900StJohns", DigitalMode::Fst4w900, "America/St_Johns", "08:31:00"},
                      AlignCase{"Fst4w1800Kathmandu", DigitalMode::Fst4w1800, "Asia/Kathmandu", "06:10:00"},
                      AlignCase{"Fst4w1800Utc", DigitalMode::Fst4w1800, "", "00:29:59"}),
    [](const auto& info) { return std::string(info.param.Name); });

struct RepeatCase {
  const char* Name;
  DigitalMode Mode;
  std::uint8_t Count;
  std::uint8_t IntervalMinutes;
  // The interval rounded up to whole periods, with 0 meaning the very next one: 5 minutes of
  // 2-minute periods become 3 periods, so 6 minutes.
  std::int64_t ApartMs;  // from one first symbol to the next
  const char* Label;     // after the first transmission
};

class DigitalRepeats : public ::testing::TestWithParam<RepeatCase> {};

TEST_P(DigitalRepeats, StartOnWholePeriodsCountedAndEnd) {
  const RepeatCase& c = GetParam();
  DigitalRun run(DigitalSettings(c.Mode, c.Count, c.IntervalMinutes));
  // Opened but not yet run, so the next start read below is that of a beacon still waiting for its
  // first period.
  run.Sim->OpenTransmit(true);
  // Waiting, the live view's next start is the first symbol; while it sounds, the next one's.
  const std::optional<std::int32_t> first = NextStartMs(run.Sim->State(), run.Settings, false);
  ASSERT_TRUE(first.has_value());
  // MsUntil turns the time of day into time since noon, where the run began; 10 s more lands well
  // inside the first transmission.
  run.Sim->RunUntil(MsUntil(*first, Noon) + 10'000);
  ASSERT_EQ(run.Sim->State().EngineState, EngineState::DigitalSending);
  EXPECT_EQ(NextStartMs(run.Sim->State(), run.Settings, false), AddMs(*first, c.ApartMs));
  // After the first transmission, before the second.
  run.Sim->RunUntil(2 * ProtocolPeriodMs(c.Mode));
  EXPECT_EQ(run.Sim->Host().LabelText(EngineText::Repeat), c.Label);
  EXPECT_EQ(run.Sim->RunFor(c.Count * c.ApartMs + Hour), SimEnd::Closed);
  const std::vector<UtcEvent> starts = run.Events({"key on"});
  ASSERT_EQ(starts.size(), c.Count);
  for (std::size_t i = 1; i < starts.size(); ++i) EXPECT_EQ(starts[i].UtcMs - starts[i - 1].UtcMs, c.ApartMs);
  // As many PTT edges as transmissions: PTT falls after each one and is not held through the wait
  // for the next.
  EXPECT_EQ(run.Events({"ptt on"}).size(), c.Count);
  EXPECT_EQ(run.Events({"ptt off"}).size(), c.Count);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DigitalRepeats,
    ::testing::Values(
        RepeatCase{"Wspr2EveryPeriod", DigitalMode::Wspr2, 3, 0, 2 * Minute, "Repeat : 3 times (1 done) every period (2 min)"},
        RepeatCase{"Wspr2FiveMinutesIsEveryThird", DigitalMode::Wspr2, 3, 5, 6 * Minute,
                   "Repeat : 3 times (1 done) every 3rd period (6 min)"},
        RepeatCase{"Fst4w120TwoMinutesIsEveryPeriod", DigitalMode::Fst4w120, 2, 2, 2 * Minute,
                   "Repeat : 2 times (1 done) every period (2 min)"},
        RepeatCase{"Fst4w300SevenMinutesIsEverySecond", DigitalMode::Fst4w300, 2, 7, 10 * Minute,
                   "Repeat : 2 times (1 done) every 2nd period (10 min)"},
        RepeatCase{"Fst4w900HourIsEveryFourth", DigitalMode::Fst4w900, 2, 60, 60 * Minute,
                   "Repeat : 2 times (1 done) every 4th period (60 min)"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(DigitalRepeatsEndless, GoOnPeriodAfterPeriod) {
  DigitalRun run(DigitalSettings(DigitalMode::Wspr2, 0));
  EXPECT_EQ(run.Start(Day), SimEnd::Limit);
  // A day has 720 two-minute boundaries. The one at noon is too close to the start, and the next
  // day's noon symbol would fall 1 s after the limit, which leaves 12:02 to 11:58.
  EXPECT_EQ(run.Events({"key on"}).size(), 719u) << "every even minute of the day but the first";
  EXPECT_EQ(run.Sim->Host().LabelText(EngineText::Repeat), "Repeat : endless (719 done) every period (2 min)");
}

// The periods a share sends, by the UTC minute of their boundary.
std::set<std::int64_t> SentPeriods(const DigitalRun& run) {
  std::set<std::int64_t> sent;
  // Taking off the second between boundary and first symbol leaves whole minutes, so the sets of
  // two runs with different starts can be compared directly.
  for (const UtcEvent& e : run.Events({"key on"})) sent.insert((e.UtcMs - 1000) / Minute);
  return sent;
}

TEST(DigitalShare, SendsAboutTheShareAndEveryCopyChoosesTheSamePeriods) {
  DigitalRun early(DigitalSettings(DigitalMode::Wspr2, 0, 0, 20), Clock("06:00:00"));
  early.Start(12 * Hour);
  DigitalRun late(DigitalSettings(DigitalMode::Wspr2, 0, 0, 20), Clock("09:17:00"));
  // Both runs end at 18:00, so their sets can differ only at the beginning.
  late.Start(Clock("18:00:00") - Clock("09:17:00"));
  const std::set<std::int64_t> a = SentPeriods(early);
  const std::set<std::int64_t> b = SentPeriods(late);
  // 360 periods in 12 hours: 20 % is 72, and a binomial spread of about 8.
  EXPECT_GT(a.size(), 48u);
  // The bounds lie three spreads of 8 to either side of 72.
  EXPECT_LT(a.size(), 96u);
  std::set<std::int64_t> aFromLate;
  // What the early run sent before the late run's first period has no counterpart there, so it is
  // left out of the comparison.
  for (std::int64_t m : a)
    if (m >= *b.begin()) aFromLate.insert(m);
  EXPECT_EQ(aFromLate, b) << "a run started later sends the same periods";
}

// A small share of long periods leaves days between two starts: each still
// on the period the share chose, none sent a day early on the clock's face.
TEST(DigitalShare, StartsDaysApartComeOnThePeriodsTheShareChose) {
  DigitalRun run(DigitalSettings(DigitalMode::Fst4w1800, 0, 0, 2));
  // Eight days hold 384 half-hour periods; 2 % of them is about 8 starts, on average some 25 hours
  // apart.
  run.Start(8 * Day);
  const std::vector<UtcEvent> starts = run.Events({"key on"});
  ASSERT_GE(starts.size(), 3u);
  std::int64_t longest = 0;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    EXPECT_TRUE(ShareSends(starts[i].UtcMs, 2)) << i;
    const std::int64_t from = i == 0 ? run.UtcStartMs() + 1'800'000 : starts[i - 1].UtcMs + 1'800'000;
    // Steps through the first-symbol instants, 1 s after each boundary, that lie between two
    // starts. After a start at 12:30:01, from is 13:00:01, the remainder is 0 and the loop begins
    // right there, then goes on by 30 minutes up to the next start, which is excluded.
    for (std::int64_t t = from - (from - 1000) % 1'800'000; t < starts[i].UtcMs; t += 1'800'000) {
      EXPECT_FALSE(ShareSends(t, 2)) << "a chosen period passed by before start " << i;
    }
    if (i > 0) longest = std::max(longest, starts[i].UtcMs - starts[i - 1].UtcMs);
  }
  // Only such a wait tells a date from a time of day: a start 30 hours off looks 6 hours off on
  // the clock's face.
  EXPECT_GT(longest, Day) << "the run has a wait longer than the clock's face";
}

TEST(DigitalShare, ACountedRunSendsItsCountAndListensBetween) {
  DigitalRun run(DigitalSettings(DigitalMode::Wspr2, 4, 0, 25));
  run.Sim->OpenTransmit(true);
  bool listened = false;
  // Looked at in the middle of each period: listening exactly where nothing is sent.
  for (int period = 1; period < 200 && !run.Sim->Host().Closed(); ++period) {
    const std::size_t sentBefore = run.Events({"key on"}).size();
    // Period 1 is looked at 3 minutes after noon, in the middle of the one that begins at 12:02.
    // The count taken before the step then tells whether this period brought a key on.
    run.Sim->RunUntil(period * 2 * Minute + Minute);
    // The run closes after its fourth transmission, between two looks; there is no period left
    // whose status could be compared.
    if (run.Sim->Host().Closed()) break;
    const bool sending = run.Events({"key on"}).size() > sentBefore;
    const std::string status = run.Sim->Host().LabelText(EngineText::Status);
    EXPECT_EQ(status.find("listening this period") != std::string::npos, !sending) << status;
    listened = listened || !sending;
  }
  EXPECT_TRUE(run.Sim->Host().Closed());
  EXPECT_EQ(run.Events({"key on"}).size(), 4u) << "a period listened to is no repeat";
  EXPECT_TRUE(listened);
}

TEST(DigitalCancel, DropsKeyAndPttAtOnceAndNothingFollows) {
  DigitalRun run(DigitalSettings(DigitalMode::Fst4w300, 0));
  // The first symbol sounds at 12:05:01, so the cancel comes 29 s into a transmission. The count
  // is endless: without the cancel, more starts would follow within the hour run afterwards.
  run.Start(5 * Minute + 30'000);
  ASSERT_EQ(run.Sim->State().EngineState, EngineState::DigitalSending);
  const std::int64_t at = run.Sim->Clock().ElapsedMs();
  run.Sim->Cancel();
  run.Sim->RunFor(Hour);
  const std::vector<UtcEvent> e = run.Events({"key off", "ptt off", "key on", "ptt on"});
  ASSERT_GE(e.size(), 2u);
  // The last key or PTT event of the whole run is at the instant of the cancel, so both lines fell
  // then and neither moved again.
  EXPECT_EQ(e.back().ElapsedMs, at);
  EXPECT_FALSE(run.Sim->Lines().KeyOn());
  EXPECT_FALSE(run.Sim->Lines().PttOn());
  // A transmission cut short logs no digital end; that entry stands for one sent to its last
  // symbol.
  EXPECT_TRUE(run.Events({"digital end"}).empty());
}

TEST(DigitalStartChecks, ProblemsOrNoMessageRefuseTheStart) {
  settings::KeyerSettings s = DigitalSettings(DigitalMode::Wspr2);
  EXPECT_FALSE(StartRefusal(s, true));
  s.DfcwMode = true;
  s.KeyGapMs = s.DotLengthMs;  // a Morse check that concerns nothing sent
  EXPECT_FALSE(StartRefusal(s, true));
  s.Digital->Problems = {"vorel.ini [digital] dbm=38: WSPR carries only powers ending in 0, 3 or 7"};
  // With several problems the first in the list is the one told.
  EXPECT_EQ(StartRefusal(s, true), s.Digital->Problems.front());
  // Cleared so that the next refusal can come only from the call, for which no message can be
  // made.
  s.Digital->Problems.clear();
  s.Digital->Call = "G4ABC/P";
  EXPECT_EQ(StartRefusal(s, true), NoDigitalMessage);
  s.Digital->ChoiceProblem = "vorel.ini [mode] digital=2: use 1 (the digital beacon) or 0 (the Morse mode)";
  EXPECT_EQ(StartRefusal(s, false), s.Digital->ChoiceProblem);
}

// The start checks are not asked here: the engine itself must close without touching key or PTT
// when the grid gives no message.
TEST(DigitalStartChecks, AnEngineStartedWithoutAMessageSendsNothing) {
  settings::KeyerSettings s = DigitalSettings(DigitalMode::Wspr2);
  s.Digital->Grid = "I";
  DigitalRun run(s);
  EXPECT_EQ(run.Start(Hour), SimEnd::Closed);
  EXPECT_TRUE(run.Events({"key on", "ptt on"}).empty());
}

struct ReloadCase {
  const char* Name;
  settings::KeyerSettings Before;
  settings::KeyerSettings After;
  const char* Second;  // what the second transmission begins with
  std::int32_t SecondAtMs;  // where, shown
};

settings::KeyerSettings MorseBeacon() {
  settings::KeyerSettings s;
  s.SetText(1, "E");
  s.DotLengthMs = 1000;
  s.RepeatCount = 2;
  s.RepeatInterval = 5;
  return s;
}

class DigitalReload : public ::testing::TestWithParam<ReloadCase> {};

// Settings read again at 12:02:30, during the first transmission from noon, are taken at the next start.
TEST_P(DigitalReload, TakesTheNewModeAtTheNextStart) {
  const ReloadCase& c = GetParam();
  DigitalRun run(c.Before);
  run.Sim->OpenTransmit(true);
  // At 12:02:30 a WSPR-2 run is 29 s into its first transmission, while the Morse run has sent its
  // single E and waits for 12:05.
  run.Sim->RunFor(2 * Minute + 30'000);
  run.Sim->TakeSettingsAtNextStart(c.After);
  run.Sim->RunFor(Hour);
  // The digital beacon's "key on" comes with its "digital start": the last event of the instant says which.
  const std::vector<UtcEvent> starts = run.Events({"key on", "digital start"});
  // Each first transmission begins before 12:04:00 and the earliest second one 302 ms after it, so
  // the first start found beyond that time is the second.
  auto second = std::find_if(starts.begin(), starts.end(), [](const UtcEvent& e) { return e.ShownMs > Clock("12:04:00"); });
  ASSERT_NE(second, starts.end());
  // Key on is logged first and says nothing of the mode; when a digital start shares its instant,
  // that entry is taken instead. A Morse start has none and stays on its key on.
  if (second + 1 != starts.end() && (second + 1)->ElapsedMs == second->ElapsedMs) ++second;
  EXPECT_EQ(second->ShownMs, c.SecondAtMs);
  EXPECT_EQ(second->What.substr(0, std::string(c.Second).size()), c.Second);
  EXPECT_TRUE(run.Sim->Host().Closed()) << "the count is the run's: two in all";
}

INSTANTIATE_TEST_SUITE_P(
    Table, DigitalReload,
    ::testing::Values(
        // WSPR-2 at 12:02:01; at the 12:04 boundary FST4W-300, on its next period.
        ReloadCase{"AnotherDigitalMode", DigitalSettings(DigitalMode::Wspr2, 2),
                   DigitalSettings(DigitalMode::Fst4w300, 2), "digital start FST4W-300", Clock("12:05:01")},
        // The Morse text from the digital beacon's next start on, as a repeat begins.
        ReloadCase{"ToTheMorseMode", DigitalSettings(DigitalMode::Wspr2, 2), MorseBeacon(), "key on",
                   Clock("12:04:00.302")},
        // QRSS from noon, every 5 minutes: at 12:05 the digital beacon, on its first period.
        ReloadCase{"FromTheMorseMode", MorseBeacon(), DigitalSettings(DigitalMode::Wspr2, 2),
                   "digital start WSPR-2", Clock("12:06:01")}),
    [](const auto& info) { return std::string(info.param.Name); });

// A QSO line and the transmitter test are Morse, whatever vorel.ini chooses.
TEST(DigitalChosen, AQsoLineAndTheTestCarrierAreMorse) {
  DigitalRun qso(DigitalSettings(DigitalMode::Wspr2));
  qso.Sim->OpenQso();
  qso.Sim->SendQso("E");
  // The run ends with the line sent, as a QSO does, and does not wait for a period of UTC.
  EXPECT_EQ(qso.Sim->RunFor(Minute), SimEnd::QsoEnded);
  EXPECT_EQ(qso.Events({"key on"}).size(), 1u);
  EXPECT_TRUE(qso.Events({"digital start"}).empty());

  DigitalRun test(DigitalSettings(DigitalMode::Wspr2));
  test.Sim->OpenTest();
  test.Sim->PushKey();
  test.Sim->RunFor(Minute);
  EXPECT_TRUE(test.Sim->Lines().KeyOn()) << "the carrier held by hand";
  EXPECT_TRUE(test.Events({"digital start", "ptt on"}).empty());
}

TEST(DigitalProgress, TheSymbolsSentFollowTheTime) {
  DigitalRun run(DigitalSettings(DigitalMode::Wspr2));
  run.Sim->OpenTransmit(true);
  // The first symbol at 12:02:01; each lasts 8192/12000 s.
  run.Sim->RunUntil(2 * Minute + 1000 + 50);
  const std::string text = run.Sim->Host().LabelText(EngineText::Text);
  ASSERT_EQ(text.size(), 162u);
  EXPECT_EQ(text.find_first_not_of("0123"), std::string::npos);
  EXPECT_EQ(run.Sim->Host().LabelText(EngineText::Sent), "");
  EXPECT_EQ(run.Sim->Host().LabelText(EngineText::Current), text.substr(0, 1));
  // Multiplying before dividing loses less than 1 ms over the 100 symbols: 819200 / 12 gives 68266
  // ms. With the 50 ms added, the 101st symbol is sounding.
  run.Sim->RunUntil(2 * Minute + 1000 + 100 * 8192 / 12 + 50);
  EXPECT_EQ(run.Sim->Host().LabelText(EngineText::Sent), text.substr(0, 100));
  // The current text is what has been sent plus the symbol now sounding, hence one character
  // longer than the sent text.
  EXPECT_EQ(run.Sim->Host().LabelText(EngineText::Current), text.substr(0, 101));
  // 162 symbols last 110.592 s, so the end is at 12:03:51.592, shown as 12:03:52.
  EXPECT_NE(run.Sim->Host().LabelText(EngineText::Status).find("(transmitting WSPR-2, ends at 12:03:52)"),
            std::string::npos)
      << run.Sim->Host().LabelText(EngineText::Status);
  EXPECT_NE(run.Sim->Host().Caption().find("WSPR-2  G4ABC IO91 37 at 1500.00 Hz (started at 12:02:01)"),
            std::string::npos)
      << run.Sim->Host().Caption();
}

}  // namespace
}  // namespace vorel::engine
