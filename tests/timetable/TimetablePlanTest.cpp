/*
 * Tests how a timetable becomes a plan and how the plan is then used. One group turns single slot
 * lines into keyer settings, laid over the station's settings and its [digital] section. Another
 * checks the starts, ends and idle times of whole cycles, and runs planned Morse slots through the
 * engine's simulation to see that the planned length is long enough. The last group covers what
 * happens at run time: stamping a slot's settings with its start second, and finding the next slot
 * from any UTC instant. Times are in milliseconds, counted from the cycle's start in a plan and
 * from an epoch midnight when looking for the next slot.
 */
#include <gtest/gtest.h>

#include "engine/TimeOps.h"
#include "support/SideConfigText.h"
#include "timetable/SlotSettings.h"
#include "timetable/SlotSimulation.h"
#include "timetable/StationSettings.h"
#include "timetable/TimetablePlan.h"
#include "timetable/TimetableReader.h"

namespace vorel::timetable {
namespace {

using testing_support::SideConfigOf;

// For timetables that are expected to read without problems. The base settings can be replaced to
// see what a slot inherits.
Plan PlanOf(const std::string& timetable, const settings::KeyerSettings& base = StationSettings()) {
  const settings::SideConfig side = SideConfigOf(StationDigital + timetable);
  const Timetable table = ReadTimetable(side, "/nowhere");
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  // EXPECT is used because ASSERT returns without a value, which a function returning a Plan
  // cannot do.
  EXPECT_TRUE(table.Problems.empty()) << table.Problems.front();
  return PlanTimetable(table, base, side);
}

// Each slot's settings: the mode and options of its line over the settings,
// one transmission at its instant.
TEST(TimetablePlan, SlotSettingsTakeTheSlotsModeAndOptions) {
  struct Case {
    const char* Slot;
    bool BaseDfcw;
    std::uint8_t BaseVariant;
    bool Dfcw, Fskcw;
    std::uint8_t Variant;
    std::int32_t DotMs, GapMs;
    std::uint8_t Text;
  };
  // The variant number means different things by mode: a dash/dot ratio of 2 or 3 for QRSS and
  // FSKCW, and half, single or double (0, 1, 2) for DFCW. It is inherited only from settings of
  // the same kind. A 2 from DFCW thus becomes ratio 3, and a 3 from QRSS becomes single, instead
  // of being carried over with the wrong meaning.
  const Case cases[] = {
      {"00:00 qrss ratio=2 dot=3000 text=2", false, 3, false, false, 2, 3000, 0, 2},
      {"00:00 qrss", false, 2, false, false, 2, 1000, 0, 1},  // the settings' ratio
      {"00:00 qrss", true, 2, false, false, 3, 1000, 0, 1},   // DFCW's 2 is no ratio: 3
      {"00:00 fskcw", true, 0, false, true, 3, 1000, 0, 1},
      {"00:00 dfcw", false, 3, true, false, 1, 1000, 0, 1},  // QRSS's 3 is no variant: single
      {"00:00 dfcw", true, 0, true, false, 0, 1000, 0, 1},   // the settings' half space
      {"00:00 dfcw variant=double dot=10000 gap=2000", true, 0, true, false, 2, 10000, 2000, 1},
  };
  for (const Case& c : cases) {
    // Made anew for each case, so that no mode or variant carries over from the one before.
    settings::KeyerSettings base = StationSettings();
    base.DfcwMode = c.BaseDfcw;
    base.ModeVariant = c.BaseVariant;
    const SlotSettings out = SettingsForSlot(ReadSlot(c.Slot).Parsed, base, SideConfigOf(StationDigital));
    const settings::KeyerSettings& s = out.Settings;
    EXPECT_TRUE(out.Problems.empty()) << c.Slot;
    EXPECT_EQ(s.DfcwMode, c.Dfcw) << c.Slot;
    EXPECT_EQ(s.Fskcw(), c.Fskcw) << c.Slot;
    // The braces turn the eight-bit value into an int; streamed as it is, it would print as a
    // character.
    EXPECT_EQ(s.ModeVariant, c.Variant) << c.Slot << " over variant " << int{c.BaseVariant};
    EXPECT_EQ(s.DotLengthMs, c.DotMs) << c.Slot;
    EXPECT_EQ(s.KeyGapMs, c.GapMs) << c.Slot;
    EXPECT_EQ(s.SelectedText, c.Text) << c.Slot;
    // The station's settings have endless repeats, a sync period of 4 and a start at 12:00:00.
    // This and the next two checks would therefore fail if a slot took any of them over.
    EXPECT_EQ(s.RepeatCount, 1) << c.Slot;
    EXPECT_EQ(s.SyncPeriod, 0) << c.Slot;
    EXPECT_EQ(s.StartTime.Str(), "") << c.Slot;
    EXPECT_FALSE(s.DigitalChosen()) << c.Slot;
  }
  // Identifications as the slot says, else as set.
  settings::KeyerSettings base = StationSettings();
  base.StopId.Enabled = true;
  const settings::KeyerSettings ids =
      SettingsForSlot(ReadSlot("00:00 qrss startid=1").Parsed, base, SideConfigOf(StationDigital)).Settings;
  // The base switched on just the stop identification, so the start one comes from the slot's line
  // and the stop one is inherited. The next check shows that stopid=0 overrides an inherited one.
  EXPECT_TRUE(ids.StartId.Enabled);
  EXPECT_TRUE(ids.StopId.Enabled);
  EXPECT_FALSE(SettingsForSlot(ReadSlot("00:00 qrss stopid=0").Parsed, base, SideConfigOf(StationDigital))
                   .Settings.StopId.Enabled);
}

TEST(TimetablePlan, DigitalSlotsSendDigitalsMessageInTheirMode) {
  // The share line lands in [digital], because that is the section the station's text ends in. Its
  // 20 percent must not reach the slot.
  const settings::SideConfig side = SideConfigOf(StationDigital + "share=20\n");
  const SlotSettings plain = SettingsForSlot(ReadSlot("10:00 fst4w-300").Parsed, StationSettings(), side);
  ASSERT_TRUE(plain.Problems.empty()) << plain.Problems.front();
  // Must hold before the lines below reach into Digital.
  ASSERT_TRUE(plain.Settings.DigitalChosen());
  EXPECT_EQ(plain.Settings.Digital->Mode, digital::DigitalMode::Fst4w300);
  // The extra parentheses keep the commas inside the braces from being read as separate macro
  // arguments.
  EXPECT_EQ(plain.Settings.Digital->Message(), (digital::BeaconMessage{"G4ABC", "IO91", 37}));
  EXPECT_EQ(plain.Settings.Digital->SharePercent, 100) << "a slot is sent in every cycle";

  // Here the slot's own values replace those of [digital]. The lower-case call comes out in
  // capitals, and 1400 Hz is held as 140,000 hundredths of a hertz.
  const SlotSettings own = SettingsForSlot(
      ReadSlot("10:00 wspr-2 call=k1abc grid=FN42 dbm=30 audio_hz=1400").Parsed, StationSettings(), side);
  ASSERT_TRUE(own.Problems.empty());
  EXPECT_EQ(own.Settings.Digital->Message(), (digital::BeaconMessage{"K1ABC", "FN42", 30}));
  EXPECT_EQ(own.Settings.Digital->AudioCentiHz, 140'000);

  // What the slot leaves to [digital] is checked in the slot's mode, and named where it stands.
  const settings::SideConfig fst4wPower =
      SideConfigOf("[digital]\nmode=fst4w-300\ncall=G4ABC\ngrid=IO91\ndbm=38\n");
  // The same 38 dBm is accepted for FST4W-300 and refused for WSPR-2 just below, so the check has
  // to follow the slot's mode and not the mode= of [digital]. A slot with its own dbm=37 is not
  // held to the 38.
  EXPECT_TRUE(
      SettingsForSlot(ReadSlot("10:00 fst4w-300").Parsed, StationSettings(), fst4wPower).Problems.empty());
  const SlotSettings wspr = SettingsForSlot(ReadSlot("10:00 wspr-2").Parsed, StationSettings(), fst4wPower);
  ASSERT_EQ(wspr.Problems.size(), 1u);
  EXPECT_EQ(wspr.Problems[0].rfind("vorel.ini [digital] dbm=38: ", 0), 0u) << wspr.Problems[0];
  EXPECT_TRUE(SettingsForSlot(ReadSlot("10:00 wspr-2 dbm=37").Parsed, StationSettings(), fst4wPower)
                  .Problems.empty());
  const SlotSettings noCall =
      SettingsForSlot(ReadSlot("10:00 wspr-2").Parsed, StationSettings(), SideConfigOf(""));
  // With no [digital] section each missing value is a problem of its own; reading does not stop at
  // the first.
  EXPECT_EQ(noCall.Problems.size(), 3u) << "call, grid and dbm";
}

// The cycle of the example, in the order of the starts, with the time left between.
TEST(TimetablePlan, PlansEachSlotsStartEndAndIdleTime) {
  const Plan plan = PlanOf(
      "[timetable]\ncycle=60\n"
      "slot=40:00 wspr-2\n"
      "slot=00:00 qrss ratio=3 dot=3000 text=2\n"
      "slot=10:00 fst4w-300\n"
      "slot=42:00 wspr-2\n");
  ASSERT_EQ(plan.Slots.size(), 4u);
  // The timetable lists 40:00 first, so these ascending values also prove that the plan sorts its
  // slots. 600,000 ms is 10:00 and 2,520,000 ms is 42:00.
  const std::int64_t starts[] = {0, 600'000, 2'400'000, 2'520'000};
  for (std::size_t i = 0; i < plan.Slots.size(); ++i) {
    const PlannedSlot& slot = plan.Slots[i];
    EXPECT_EQ(slot.StartMs, starts[i]) << i;
    EXPECT_EQ(slot.EndMs - slot.StartMs, TransmissionLengthMs(slot.Settings)) << i;
    // After the last slot comes the first one of the next cycle, one cycle length later: 0 +
    // 3,600,000 ms here. Idle time is the plain difference to that start, so a slot that overran
    // would have a negative one.
    const std::int64_t next = i + 1 < plan.Slots.size() ? starts[i + 1] : starts[0] + plan.CycleMs();
    EXPECT_EQ(slot.IdleMs, next - slot.EndMs) << i;
  }
  // WSPR-2: the boundary, 1 s, 162 symbols of 8192 samples at 12 kHz.
  EXPECT_EQ(plan.Slots[2].EndMs, 2'400'000 + 1000 + 110'592);
  EXPECT_EQ(plan.Slots[2].IdleMs, 120'000 - 1000 - 110'592);
  EXPECT_EQ(plan.Slots[3].IdleMs, 3'600'000 - 2'520'000 - 111'592);
  // FST4W-300: 160 symbols of 21504 samples at 12 kHz, 1.792 s each.
  EXPECT_EQ(plan.Slots[1].EndMs - plan.Slots[1].StartMs, 1000 + 160 * 1792);
}

// The length planned for a Morse slot holds the engine's whole transmission:
// run on the simulated clock from the slot's instant, nothing is keyed before
// it and the transmitter is free again by its end.
TEST(TimetablePlan, MorseLengthHoldsTheEnginesTransmission) {
  // A start at minute 780 needs the cycle of 1440 minutes given below, as it would lie past the
  // end of a shorter one. The lines vary what adds to the length: ratio, gap, variant and the two
  // identifications.
  const char* slots[] = {
      "780:00 qrss ratio=3 dot=3000 text=2",
      "780:00 qrss ratio=2 dot=1000 text=1 startid=1 stopid=1",
      "780:00 qrss ratio=3 dot=1000 text=1 startid=0 stopid=0",
      "780:00 dfcw variant=single dot=10000 gap=1000 text=2 startid=1",
      "780:00 dfcw variant=half dot=500 text=1 stopid=1",
      "780:00 fskcw ratio=3 dot=2000 text=2 startid=1 stopid=1",
  };
  // Each line is run under three QSK modes with a 500 ms transmit delay set, so the planned length
  // has to hold with these settings too.
  for (const std::uint8_t qsk : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{3}}) {
    for (const char* slot : slots) {
      settings::KeyerSettings base = StationSettings();
      base.QskMode = qsk;
      base.QskTxDelayMs = 500;
      const Plan plan = PlanOf(std::string("[timetable]\ncycle=1440\nslot=") + slot + "\n", base);
      const std::int64_t lengthMs = plan.Slots[0].EndMs - plan.Slots[0].StartMs;
      // 13 hours are the 780 minutes of the slot lines. The two must be changed together, or the
      // simulation would start at another time than the slot's.
      constexpr std::int32_t InstantMs = 13 * 3'600'000;
      std::vector<engine::SimEvent> events;
      EXPECT_TRUE(SimulateMorseSlot(plan.Slots[0], InstantMs, {}, [&events](const engine::SimEvent& e) {
        events.push_back(e);
      })) << slot;
      // Stops here when nothing was logged, since the first and last events are read next.
      ASSERT_FALSE(events.empty()) << slot;
      EXPECT_GE(events.front().TimeOfDayMs, InstantMs) << slot << " QSK " << int{qsk};
      // An upper limit, not an equality: the plan may allow more time than the engine uses, but
      // not less. The planner's length and the engine's own timing are thus held together, and a
      // change to one alone can fail here.
      EXPECT_LE(events.back().TimeOfDayMs, InstantMs + lengthMs)
          << slot << " QSK " << int{qsk} << ": " << engine::SimEventLog::Format(events.back());
    }
  }
}

// At a slot's start the engine takes its settings with the second it starts in.
TEST(TimetablePlan, SettingsAtStartTheSlotOnItsSecond) {
  const Plan plan = PlanOf("[timetable]\ncycle=60\nslot=00:00 qrss text=2\nslot=10:00 wspr-2\n");
  struct Case {
    std::int64_t MsOfDay;
    const char* StartTime;
  };
  // Milliseconds are cut off, not rounded: 999 ms past noon is still 120000. Values outside the
  // day wrap round, so 86,400,000 is midnight again and -1000 is the last second of the day
  // before.
  const Case cases[] = {{0, "000000"},          {12 * 3'600'000, "120000"}, {12 * 3'600'000 + 999, "120000"},
                        {86'399'999, "235959"}, {86'400'000, "000000"},     {-1000, "235959"}};
  for (const Case& c : cases) {
    const settings::KeyerSettings s = SettingsAt(plan.Slots[0], c.MsOfDay);
    EXPECT_EQ(s.StartTime.Str(), c.StartTime) << c.MsOfDay;
    EXPECT_EQ(s.SelectedText, 2);
  }
  // A digital slot starts on its boundary, not on a StartTime.
  EXPECT_EQ(SettingsAt(plan.Slots[1], 12 * 3'600'000).StartTime.Str(), "");
}

// The next slot from any instant: the cycles begin at UTC midnight.
TEST(TimetablePlan, NextSlotStartFollowsTheCyclesFromMidnight) {
  const Plan plan = PlanOf("[timetable]\ncycle=60\nslot=00:00 qrss\nslot=10:00 wspr-2\nslot=40:00 qrss\n");
  constexpr std::int64_t Day = 86'400'000;
  constexpr std::int64_t Hour = 3'600'000;
  const std::int64_t midnight = 20'000 * Day;
  struct Case {
    std::int64_t AtMs;
    SlotInstant Next;
  };
  // A start counts as next at its very instant and no longer 1 ms later. After 40:00 the search
  // moves on to slot 0 of the next hour, and after the day's last slot to the following midnight.
  const Case cases[] = {
      {midnight, {0, midnight}},
      {midnight + 1, {1, midnight + 600'000}},
      {midnight + 600'000, {1, midnight + 600'000}},
      {midnight + 600'001, {2, midnight + 2'400'000}},
      {midnight + 2'400'001, {0, midnight + Hour}},
      {midnight + 23 * Hour + 2'400'001, {0, midnight + Day}},
      {midnight - 1, {0, midnight}},
  };
  for (const Case& c : cases) EXPECT_EQ(NextSlotStart(plan, c.AtMs), c.Next) << c.AtMs - midnight;
  // A default plan must give no answer instead of dividing time by a cycle of no length. The next
  // line has a cycle but no slots, which gives none either.
  EXPECT_EQ(NextSlotStart(Plan{}, midnight), std::nullopt) << "no cycle, no slot";
  EXPECT_EQ(NextSlotStart(Plan{.CycleMinutes = 60}, midnight), std::nullopt);
  // A slot comes once every cycle, whatever the instant.
  for (std::int64_t at = midnight; at < midnight + Day; at += 61'001) {
    // The step of 61,001 ms is no whole part of an hour, so the instants move through the cycle
    // and do not keep hitting the same places.
    const std::optional<SlotInstant> next = NextSlotStart(plan, at);
    ASSERT_TRUE(next);
    EXPECT_GE(next->UtcMs, at);
    EXPECT_LT(next->UtcMs - at, Hour);
    // Midnight is a whole number of hours from the epoch, so the remainder by the hour is the time
    // within the cycle. It must be the start of the very slot whose index was returned.
    EXPECT_EQ(next->UtcMs % Hour, plan.Slots[next->Index].StartMs);
  }
}

}  // namespace
}  // namespace vorel::timetable
