/*
 * Feeds small timetables, written as settings text, through reading, planning and checking, and
 * compares the refusals and warnings that come back. CheckOf runs that path for the tests here, so
 * a case gives just its slots and the messages it expects. Messages are mostly compared word for
 * word, including the line number of the slot they blame, so a change of wording or of the layout
 * of the text shows up here. The cases cover slots that cannot be sent, slots that collide or
 * follow too closely, cycles that do not fit a digital period, and warnings about ten-minute
 * picture frames.
 */
#include <gtest/gtest.h>

#include "engine/StartChecks.h"
#include "support/SideConfigText.h"
#include "timetable/StationSettings.h"
#include "timetable/TimetableChecks.h"
#include "timetable/TimetableReader.h"

namespace vorel::timetable {
namespace {

using testing_support::SideConfigOf;

// The second argument replaces the whole [digital] section, for cases where the station's own
// values must be the faulty ones.
TimetableCheck CheckOf(const std::string& timetable, const std::string& digital = StationDigital) {
  const settings::SideConfig side = SideConfigOf(timetable + digital);
  const Timetable table = ReadTimetable(side, "/nowhere");
  // The checks get both the table as read and the plan made from it. The same side settings serve
  // reading and planning, so a [digital] value a slot leaves out comes from the text under test.
  return CheckTimetable(table, PlanTimetable(table, StationSettings(), side));
}

// The timetable an operator starts from passes.
TEST(TimetableChecks, MixedCyclePasses) {
  // The Morse slots start at 00:00, 20:00 and 30:00, all on ten-minute frames, which is needed for
  // the empty list of warnings. The digital slots sit on their own periods: 45:00, for one, is
  // three times 15 minutes.
  const TimetableCheck check = CheckOf(
      "[timetable]\ncycle=60\n"
      "slot=00:00 qrss ratio=3 dot=3000 text=1\n"
      "slot=10:00 fst4w-300\n"
      "slot=20:00 dfcw variant=single dot=10000 text=1\n"
      "slot=30:00 qrss ratio=3 dot=3000 text=1 startid=1\n"
      "slot=40:00 wspr-2\n"
      "slot=42:00 fst4w-120\n"
      "slot=45:00 fst4w-900\n");
  EXPECT_EQ(check.Refusals, std::vector<std::string>{});
  EXPECT_EQ(check.Warnings, std::vector<std::string>{});
}

// Every refusal names its slot; nothing is keyed with any of them.
TEST(TimetableChecks, RefusesWhatCannotBeSentAsPlanned) {
  struct Case {
    const char* Name;
    std::string Slots;  // after [timetable] cycle=60, from line 3 on
    std::vector<std::string> Refusals;
  };
  // These prefixes hold only while each case's slots follow directly after the two lines put
  // before them in the loop.
  const std::string l3 = "vorel.ini line 3 slot=";
  const std::string l4 = "vorel.ini line 4 slot=";
  // The whole list is compared, so a case also fails on an extra refusal. Two slots at one instant
  // give a single refusal, on the earlier line. 10:00 is a multiple of 2 and 5 minutes but not of
  // 15, so FST4W-900 may not start there. An unreadable slot is refused by itself, and the good
  // slot after it is not.
  const Case cases[] = {
      {"past the cycle",
       "slot=60:00 qrss\n",
       {l3 + "60:00 qrss: starts at 60:00, past the end of the 60-minute cycle"}},
      {"one instant",
       "slot=10:00 qrss\nslot=10:00 wspr-2\n",
       {l3 + "10:00 qrss: starts at the same instant as " + l4 + "10:00 wspr-2"}},
      {"off its period",
       "slot=01:00 wspr-2\n",
       {l3 + "01:00 wspr-2: WSPR-2 starts on the boundary of its period, every 2 min. from 00:00 UTC: 01:00 "
             "is not one"}},
      {"off a long period",
       "slot=10:00 fst4w-900\n",
       {l3 + "10:00 fst4w-900: FST4W-900 starts on the boundary of its period, every 15 min. from 00:00 UTC: "
             "10:00 "
             "is not one"}},
      {"empty text", "slot=00:00 qrss text=3\n", {l3 + "00:00 qrss text=3: text 3 is empty"}},
      {"no Morse",
       "slot=00:00 dfcw text=4\n",
       {l3 + "00:00 dfcw text=4: text 4 \"#&!\" has no character Morse can send"}},
      {"empty identification",
       "slot=00:00 fskcw stopid=1\n",
       {l3 + "00:00 fskcw stopid=1: the stop identification (text 12) is empty"}},
      {"gap",
       "slot=00:00 dfcw dot=1000 gap=1000\n",
       {l3 + "00:00 dfcw dot=1000 gap=1000: " + std::string(engine::DfcwGapMessage)}},
      {"bad slot",
       "slot=00:00 qrss ratio=5\nslot=10:00 qrss\n",
       {l3 + "00:00 qrss ratio=5: ratio=5 is not a dash/dot ratio: 2 or 3"}},
      {"digital value",
       "slot=10:00 wspr-2 dbm=30\nslot=20:00 wspr-2\n",
       {l4 +
        "20:00 wspr-2: vorel.ini [digital] dbm=38: " + digital::DbmProblem(38, digital::DigitalMode::Wspr2)}},
  };
  for (const Case& c : cases) {
    // The case is picked by its name, so renaming it in the table alone would give it the
    // station's 37 dBm and its refusal would not come. With dbm=38 in [digital], the slot with its
    // own dbm=30 passes and just the one that falls back on 38 is refused.
    const std::string digital = std::string(c.Name) == "digital value"
                                    ? "[digital]\nmode=fst4w-300\ncall=G4ABC\ngrid=IO91\ndbm=38\n"
                                    : StationDigital;
    EXPECT_EQ(CheckOf("[timetable]\ncycle=60\n" + c.Slots, digital).Refusals, c.Refusals) << c.Name;
  }
}

// A slot must be over before the next begins, the last one before the first
// of the next cycle; the message says how long it takes and which slot it meets.
TEST(TimetableChecks, RefusesASlotThatRunsIntoTheNext) {
  struct Case {
    const char* Name;
    std::string Table;
    std::string Slot;  // the one refused
    std::string Next;  // what it meets
  };
  const Case cases[] = {
      {"text", "cycle=60\nslot=00:00 qrss dot=3000 text=2\nslot=04:00 wspr-2\n",
       "vorel.ini line 3 slot=00:00 qrss dot=3000 text=2", "vorel.ini line 4 slot=04:00 wspr-2"},
      {"identification", "cycle=60\nslot=00:00 qrss dot=1000 text=1 startid=1\nslot=00:30 qrss\n",
       "vorel.ini line 3 slot=00:00 qrss dot=1000 text=1 startid=1", "vorel.ini line 4 slot=00:30 qrss"},
      {"digital", "cycle=60\nslot=10:00 wspr-2\nslot=11:50 qrss\n", "vorel.ini line 3 slot=10:00 wspr-2",
       "vorel.ini line 4 slot=11:50 qrss"},
      {"into the next cycle", "cycle=10\nslot=00:00 wspr-2\nslot=08:00 qrss text=2\n",
       "vorel.ini line 4 slot=08:00 qrss text=2", "vorel.ini line 3 slot=00:00 wspr-2"},
      {"longer than the cycle", "cycle=10\nslot=00:00 dfcw dot=30000 text=2\n",
       "vorel.ini line 3 slot=00:00 dfcw dot=30000 text=2", "its own start in the next cycle"},
  };
  for (const Case& c : cases) {
    const TimetableCheck check = CheckOf("[timetable]\n" + c.Table);
    // Must stop the test on failure, since the first refusal is read right after it.
    ASSERT_EQ(check.Refusals.size(), 1u) << c.Name << ": " << testing::PrintToString(check.Refusals);
    const std::string& refusal = check.Refusals[0];
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // The duration between prefix and ending is left open, which keeps the cases free of exact
    // Morse lengths.
    EXPECT_EQ(refusal.rfind(c.Slot + ": takes ", 0), 0u) << c.Name << ": " << refusal;
    const std::string end = "): it does not end before " + c.Next;
    EXPECT_TRUE(refusal.ends_with(end)) << c.Name << ": " << refusal;
  }
}

// The transmitter is set up for a slot 3 s before its start: the slot before
// must be over by then. WSPR-2 keeps it 111.7 s from its boundary.
TEST(TimetableChecks, RefusesASlotThatLeavesTheNextLessThanItsLead) {
  struct Case {
    const char* Next;
    std::string Refusal;  // after "vorel.ini line 3 slot=10:00 wspr-2: takes 1'52\" (until 11:52): "
  };
  // The 11:52 in the message is a rounded end: the slot is really over a fraction of a second
  // earlier. So a start at 11:52 is refused for its short lead and not as an overlap. At 11:55
  // more than 3 s are left, which is enough.
  const Case cases[] = {
      {"11:52", "it ends 0.3 s before vorel.ini line 4 slot=11:52 qrss, which needs the transmitter free 3 s before "
                "its start"},
      {"11:54", "it ends 2.3 s before vorel.ini line 4 slot=11:54 qrss, which needs the transmitter free 3 s before "
                "its start"},
      {"11:55", ""},
      {"12:00", ""},
  };
  for (const Case& c : cases) {
    const TimetableCheck check =
        CheckOf(std::string("[timetable]\ncycle=60\nslot=10:00 wspr-2\nslot=") + c.Next + " qrss\n");
    const std::vector<std::string> expected =
        c.Refusal.empty() ? std::vector<std::string>{}
                          : std::vector<std::string>{"vorel.ini line 3 slot=10:00 wspr-2: takes 1'52\" (until 11:52): " +
                                                     c.Refusal};
    EXPECT_EQ(check.Refusals, expected) << c.Next;
  }
  // The last slot and the first of the next cycle.
  const TimetableCheck wrapped = CheckOf("[timetable]\ncycle=10\nslot=00:00 wspr-2\nslot=08:54 qrss\n");
  // 08:54 plus 1'05" is 09:59, one second before the cycle of 10 minutes begins again, so the lead
  // is also kept across the end of the cycle.
  EXPECT_EQ(wrapped.Refusals,
            std::vector<std::string>{"vorel.ini line 4 slot=08:54 qrss: takes 1'05\" (until 09:59): it ends 1 s before "
                                     "vorel.ini line 3 slot=00:00 wspr-2, which needs the transmitter free 3 s before "
                                     "its start"});
}

// A cycle of whole minutes need not be whole periods of every digital mode.
TEST(TimetableChecks, DigitalSlotsNeedCyclesOfWholePeriods) {
  struct Case {
    const char* Cycle;
    const char* Mode;
    bool Allowed;
  };
  // The cycle must divide by the mode's period: 10 minutes hold two FST4W-300 periods of 5, while
  // 8 do not. The slot is at 00:00 each time, on a boundary in the first cycle, so what is tested
  // is where the later cycles would put it.
  const Case cases[] = {{"10", "wspr-2", true},     {"10", "fst4w-300", true},  {"8", "fst4w-300", false},
                        {"9", "wspr-2", false},     {"30", "fst4w-900", true},  {"20", "fst4w-900", false},
                        {"60", "fst4w-1800", true}, {"90", "fst4w-1800", true}, {"40", "fst4w-1800", false}};
  for (const Case& c : cases) {
    const TimetableCheck check =
        CheckOf(std::string("[timetable]\ncycle=") + c.Cycle + "\nslot=00:00 " + c.Mode + "\n");
    // Looks just for the phrase of the period refusal. An allowed case therefore says nothing
    // about other refusals.
    bool periodRefusal = false;
    for (const std::string& refusal : check.Refusals)
      periodRefusal = periodRefusal || refusal.find(" periods (") != std::string::npos;
    EXPECT_EQ(periodRefusal, !c.Allowed)
        << c.Cycle << " " << c.Mode << ": " << testing::PrintToString(check.Refusals);
  }
  EXPECT_EQ(CheckOf("[timetable]\ncycle=8\nslot=00:00 fst4w-300\n").Refusals,
            std::vector<std::string>{
                "vorel.ini line 3 slot=00:00 fst4w-300: a cycle of 8 min. is not a whole number "
                "of FST4W-300 periods (5 min.), so the slot would leave their boundaries"});
}

// The grabber's picture: warnings, never refusals.
TEST(TimetableChecks, WarnsWhatAGrabbersPictureShowsWrong) {
  struct Case {
    const char* Name;
    std::string Table;
    std::vector<std::string> Warnings;
  };
  // At 05:00 the text takes about a minute and stays inside its frame, so the start is the one
  // thing to warn of. A 15-minute cycle is one and a half frames and does not stack, but the same
  // cycle with digital slots alone gives no warning. Nor does a cycle shorter than a frame.
  const Case cases[] = {
      {"start inside a frame",
       "cycle=60\nslot=05:00 qrss\n",
       {"vorel.ini line 3 slot=05:00 qrss: the start is not aligned to a frame: the transmission starts at "
        "00:05:00, "
        "inside a 10-minute frame"}},
      {"cycles that do not stack",
       "cycle=15\nslot=00:00 qrss\n",
       {
           "vorel.ini [timetable] cycle=15: the cycles do not stack: 15 min. is not a whole number of "
           "10-minute frames",
       }},
      {"cycle shorter than a frame", "cycle=5\nslot=00:00 qrss\n", {}},
      {"digital cycles", "cycle=15\nslot=00:00 fst4w-300\nslot=05:00 fst4w-300\n", {}},
      {"digital slots are no grabber's", "cycle=60\nslot=06:00 wspr-2\n", {}},
  };
  for (const Case& c : cases) {
    const TimetableCheck check = CheckOf("[timetable]\n" + c.Table);
    EXPECT_EQ(check.Refusals, std::vector<std::string>{}) << c.Name;
    EXPECT_EQ(check.Warnings, c.Warnings) << c.Name;
  }
  // A text longer than a frame, as for a beacon of one text.
  const TimetableCheck longText = CheckOf("[timetable]\ncycle=60\nslot=00:00 qrss dot=6000 text=2\n");
  // The slot starts on a frame and 60 minutes are six whole frames, so neither the alignment nor
  // the stacking warning joins this one.
  ASSERT_EQ(longText.Warnings.size(), 1u) << testing::PrintToString(longText.Warnings);
  EXPECT_TRUE(longText.Warnings[0].ends_with(": it crosses a 10-minute frame")) << longText.Warnings[0];
}

}  // namespace
}  // namespace vorel::timetable
