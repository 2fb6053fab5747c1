// vorel-cli duration with a timetable: the plan of the cycle, and the
// refusals that keep it from being sent.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "cli/CliRunner.h"

namespace {

using vorel::testing_support::Result;
using VorelCli = vorel::testing_support::VorelCli;

const char* const Digital = "[digital]\nmode=fst4w-120\ncall=G4ABC\ngrid=IO91\ndbm=37\n";

const char* const Cycle =
    "[timetable]\n"
    "cycle=60\n"
    "slot=00:00 qrss ratio=3 dot=3000 text=1   ; the grabbers\n"
    "slot=10:00 fst4w-300\n"
    "slot=20:00 dfcw variant=single dot=10000 text=2\n"
    "slot=40:00 wspr-2\n"
    "slot=42:00 wspr-2 dbm=30\n";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The first line that differs, so a long event log's fault is readable.
void ExpectSameLines(const std::vector<std::string>& actual, const std::vector<std::string>& expected) {
  for (std::size_t i = 0; i < std::min(actual.size(), expected.size()); ++i) {
    ASSERT_EQ(actual[i], expected[i]) << "line " << i + 1;
  }
  EXPECT_EQ(actual.size(), expected.size()) << (actual.size() > expected.size() ? actual : expected).back();
}

class TimetableCli : public VorelCli {
 protected:
  TimetableCli() {
    std::ofstream(SettingsFolder() / "vorel.ini") << Digital;
    std::ofstream(FDir / "tt.ini") << Cycle;
  }
  const std::vector<std::string> Texts = {"--set", "Texts1=VVV DE G4ABC", "--set", "Texts2=G4ABC"};
  std::vector<std::string> With(std::vector<std::string> args) const {
    args.insert(args.end(), Texts.begin(), Texts.end());
    return args;
  }
  // What simulate --later keys for these settings from the instant HHMMSS,
  // its clock started a second before.
  std::vector<std::string> Alone(const std::vector<std::string>& sets, const std::string& later) {
    const std::string second = later.substr(0, 2) + ":" + later.substr(2, 2) + ":" + later.substr(4, 2);
    std::vector<std::string> args = With({"simulate", "--at", second, "--later", later});
    for (const std::string& set : sets) args.insert(args.end(), {"--set", set});
    const Result plain = Cli(args);
    EXPECT_EQ(plain.Status, 0) << plain.Err;
    std::vector<std::string> events = Lines(plain.Out);
    EXPECT_GT(events.size(), 4u);
    if (!events.empty()) events.pop_back();  // its own "end"
    return events;
  }
  // What simulate keys for the digital beacon in mode, started 3 s before
  // the boundary at HH:MM:SS as Start > Now does.
  std::vector<std::string> AloneDigital(const std::string& mode, const std::string& at) {
    const Result plain = Cli(With({"--mode", mode, "simulate", "--at", at}));
    EXPECT_EQ(plain.Status, 0) << plain.Err;
    std::vector<std::string> events = Lines(plain.Out);
    EXPECT_GT(events.size(), 4u);
    if (!events.empty()) events.pop_back();  // its own "end"
    return events;
  }
};

TEST_F(TimetableCli, DurationPlansEachSlotOfTheCycle) {
  const Result r = Cli(With({"duration", "--timetable", "tt.ini"}));
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
  const std::vector<std::string> lines = Lines(r.Out);
  ASSERT_EQ(lines.size(), 9u) << r.Out;
  EXPECT_EQ(lines[0], "Timetable=tt.ini");
  EXPECT_EQ(lines[1], "CycleMinutes=60");
  EXPECT_EQ(lines[2].rfind("Slot=00:00 to 0", 0), 0u) << lines[2];
  EXPECT_TRUE(lines[2].ends_with(": 00:00 qrss ratio=3 dot=3000 text=1")) << lines[2];
  // FST4W-300: 1 s, then 160 symbols of 1.792 s; WSPR-2: 1 s and 110.592 s.
  EXPECT_EQ(lines[3], "Slot=10:00 to 14:48, idle 05:12: 10:00 fst4w-300");
  EXPECT_EQ(lines[4].rfind("Slot=20:00 to 2", 0), 0u) << lines[4];
  EXPECT_EQ(lines[5], "Slot=40:00 to 41:52, idle 00:08: 40:00 wspr-2");
  EXPECT_EQ(lines[6], "Slot=42:00 to 43:52, idle 16:08: 42:00 wspr-2 dbm=30");
  const auto value = [&lines](std::size_t i, const std::string& key) {
    EXPECT_EQ(lines[i].rfind(key + "=", 0), 0u) << lines[i];
    return std::stoll(lines[i].substr(key.size() + 1));
  };
  EXPECT_EQ(value(7, "SendingSeconds") + value(8, "IdleSeconds"), 3600);
}

// vorel.ini's [timetable] is followed when it says enabled=1, its file= read beside it.
TEST_F(TimetableCli, DurationFollowsAnEnabledTimetable) {
  struct Case {
    std::string Ini;
    int Status;
    std::string FirstLine;
    std::string Err;
  };
  const Case cases[] = {
      {std::string(Cycle) + "enabled=1\n", 0, "Timetable=vorel.ini", ""},
      {std::string(Cycle) + "enabled=0\n", 0, "TextDuration=", ""},
      {"[timetable]\nenabled=1\nfile=night.ini\n", 0,
       "Timetable=" + (SettingsFolder() / "night.ini").string(), ""},
      {std::string(Cycle) + "enabled=on\n", 2, "",
       "vorel-cli: vorel.ini line 8 [timetable] enabled=on: use 1 (the timetable is sent) or 0 (it is "
       "not)\n"},
  };
  std::ofstream(SettingsFolder() / "night.ini") << Cycle;
  for (const Case& c : cases) {
    std::ofstream(SettingsFolder() / "vorel.ini") << c.Ini << Digital;
    const Result r = Cli(With({"duration"}));
    EXPECT_EQ(r.Status, c.Status) << c.Ini << r.Err;
    EXPECT_EQ(r.Out.rfind(c.FirstLine, 0), 0u) << c.Ini << r.Out;
    EXPECT_EQ(r.Err, c.Err) << c.Ini;
  }
}

// What keeps the cycle from being sent is named on stderr, slot by slot; the
// plan still shows where the slots meet.
TEST_F(TimetableCli, DurationRefusesACycleThatCannotBeSent) {
  std::ofstream(FDir / "bad.ini") << "[timetable]\ncycle=60\nslot=00:00 qrss text=3\nslot=10:00 wspr-2\n"
                                     "slot=11:00 qrss\nslot=30:00 dfcw variant=triple\n";
  const Result r = Cli(With({"duration", "--timetable", "bad.ini"}));
  EXPECT_EQ(r.Status, 2);
  EXPECT_EQ(
      Lines(r.Err),
      (std::vector<std::string>{
          "vorel-cli: bad.ini line 6 slot=30:00 dfcw variant=triple: variant=triple is not a DFCW variant: "
          "single, double or half (the space between characters)",
          "vorel-cli: bad.ini line 3 slot=00:00 qrss text=3: text 3 is empty",
          "vorel-cli: bad.ini line 4 slot=10:00 wspr-2: takes 1'52\" (until 11:52): it does not end before "
          "bad.ini line 5 slot=11:00 qrss"}));
  EXPECT_NE(r.Out.find("Slot=10:00 to 11:52, into the next by 00:52: 10:00 wspr-2\n"), std::string::npos)
      << r.Out;
}

TEST_F(TimetableCli, DurationNamesWhatItCannotRead) {
  struct Case {
    std::vector<std::string> Args;
    std::string Err;
  };
  const Case cases[] = {
      {{"duration", "--timetable", "missing.ini"},
       "vorel-cli: missing.ini: there is no timetable file to read\n"},
      {{"duration", "--timetable", "tt.ini", "EEE"},
       "vorel-cli: duration TEXT times one text; a timetable's slots name their own texts\n"},
      {{"duration", "--timetable", ""},
       "vorel-cli: --timetable takes a file of [timetable] cycle= and slot= lines\n"},
  };
  for (const Case& c : cases) {
    const Result r = Cli(c.Args);
    EXPECT_EQ(r.Status, 2) << c.Args.back();
    EXPECT_EQ(r.Err, c.Err) << c.Args.back();
  }
}

// A run told to follow a timetable keys nothing of it, nor the settings' one
// text in its place, while anything stands in its way: here its digital
// slots, with no sound card to sound them, each named.
TEST_F(TimetableCli, RunRefusesATimetableItCannotSend) {
  struct Case {
    const char* Enabled;
    std::string Said;
  };
  const std::string noCard =
      ": a digital slot sounds from the sound card, and [audio] output=none in vorel.ini; name the card there "
      "(output=default, or a device vorel-cli probe lists)\n";
  const Case cases[] = {
      {"1", "vorel-cli: vorel.ini line 7 slot=10:00 fst4w-300" + noCard + "vorel-cli: vorel.ini line 9 slot=40:00 wspr-2" +
                noCard + "vorel-cli: vorel.ini line 10 slot=42:00 wspr-2 dbm=30" + noCard},
      {"yes",
       "vorel-cli: vorel.ini line 4 [timetable] enabled=yes: use 1 (the timetable is sent) or 0 (it is "
       "not)\n"},
  };
  for (const Case& c : cases) {
    // COM1 leads nowhere, so a run that got past its checks would open no real port.
    std::ofstream(SettingsFolder() / "vorel.ini")
        << "[ports]\nCOM1=/nonexistent/ttyUSB9\n[timetable]\nenabled=" << c.Enabled << "\n"
        << (Cycle + 12) << Digital;
    const Result r = Cli(With({"run", "--set", "PortNumber=1"}));
    EXPECT_EQ(r.Status, 2) << c.Enabled;
    EXPECT_EQ(r.Err, c.Said) << c.Enabled;
  }
  std::ofstream(SettingsFolder() / "vorel.ini")
      << "[ports]\nCOM1=/nonexistent/ttyUSB9\n[timetable]\nenabled=0\n"
      << (Cycle + 12) << Digital;
  const Result off = Cli(With({"run", "--set", "PortNumber=1"}));
  EXPECT_EQ(off.Status, 1) << off.Err;
  EXPECT_NE(off.Err.find("/nonexistent/ttyUSB9: no such device"), std::string::npos) << off.Err;
}

// A day's cycle: its slots hours apart, the last one before midnight.
TEST_F(TimetableCli, SimulateRunsADaysCycle) {
  std::ofstream(FDir / "day.ini") << "[timetable]\ncycle=1440\n"
                                     "slot=1438:00 fst4w-120\n"
                                     "slot=00:00 qrss dot=2000 text=2 startid=1\n"
                                     "slot=720:00 dfcw variant=double dot=5000 text=1 stopid=1\n"
                                     "slot=360:00 wspr-2\n";
  const Result r = Cli(With({"simulate", "--timetable", "day.ini", "--at", "17:00:00", "--set",
                             "Texts11=DE G4ABC", "--set", "Texts12=SK"}));
  ASSERT_EQ(r.Status, 0) << r.Err;
  std::vector<std::string> expected{"00:00:00.000 slot 00:00 qrss dot=2000 text=2 startid=1"};
  for (const std::string& e :
       Alone({"DotLengthMs=2000", "SelectedText=2", "StartId.Enabled=1", "Texts11=DE G4ABC"}, "000000"))
    expected.push_back(e);
  expected.emplace_back("06:00:00.000 slot 360:00 wspr-2");
  for (const std::string& e : AloneDigital("wspr-2", "05:59:57")) expected.push_back(e);
  expected.emplace_back("12:00:00.000 slot 720:00 dfcw variant=double dot=5000 text=1 stopid=1");
  for (const std::string& e : Alone({"DfcwMode=1", "ModeVariant=2", "DotLengthMs=5000", "SelectedText=1",
                                     "StopId.Enabled=1", "Texts12=SK"},
                                    "120000"))
    expected.push_back(e);
  expected.emplace_back("23:58:00.000 slot 1438:00 fst4w-120");
  for (const std::string& e : AloneDigital("fst4w-120", "23:57:57")) expected.push_back(e);
  expected.emplace_back("00:00:00.000 end");
  ExpectSameLines(Lines(r.Out), expected);
}

// One cycle slot by slot: each slot keys what simulate keys for its settings
// started at its instant, nothing stands between the slots.
TEST_F(TimetableCli, SimulateRunsEachSlotAtItsInstant) {
  const Result r = Cli(With({"simulate", "--timetable", "tt.ini", "--at", "12:34:56"}));
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::vector<std::string> lines = Lines(r.Out);
  struct Slot {
    std::string Header;
    // What simulate keys for the same settings: a Morse slot's started at
    // its instant with --later, a digital one's started now before it.
    std::vector<std::string> Events;
  };
  // The slot's own dbm=30 over [digital]'s 37.
  std::vector<std::string> ownPower = AloneDigital("wspr-2", "12:41:57");
  for (std::string& line : ownPower)
    if (const std::size_t at = line.find(" IO91 37 "); at != std::string::npos)
      line.replace(at, 9, " IO91 30 ");
  const Slot slots[] = {
      {"12:00:00.000 slot 00:00 qrss ratio=3 dot=3000 text=1",
       Alone({"ModeVariant=3", "DotLengthMs=3000", "SelectedText=1"}, "120000")},
      {"12:10:00.000 slot 10:00 fst4w-300", AloneDigital("fst4w-300", "12:09:57")},
      {"12:20:00.000 slot 20:00 dfcw variant=single dot=10000 text=2",
       Alone({"DfcwMode=1", "ModeVariant=1", "DotLengthMs=10000", "SelectedText=2"}, "122000")},
      {"12:40:00.000 slot 40:00 wspr-2", AloneDigital("wspr-2", "12:39:57")},
      {"12:42:00.000 slot 42:00 wspr-2 dbm=30", ownPower},
  };
  EXPECT_NE(std::find(ownPower.begin(), ownPower.end(),
                      "12:42:01.000 digital start WSPR-2 G4ABC IO91 30 at 1500.00 Hz"),
            ownPower.end());
  std::vector<std::string> expected;
  for (const Slot& slot : slots) {
    expected.push_back(slot.Header);
    expected.insert(expected.end(), slot.Events.begin(), slot.Events.end());
  }
  expected.emplace_back("13:00:00.000 end");
  ExpectSameLines(lines, expected);

  // With the engine's states the log still runs forward: what the engine
  // does while it waits for a slot comes before the slot's line.
  const Result states = Cli(With({"simulate", "--timetable", "tt.ini", "--states"}));
  ASSERT_EQ(states.Status, 0) << states.Err;
  std::string last;
  for (const std::string& line : Lines(states.Out)) {
    EXPECT_GE(line.substr(0, 12), last) << line;
    last = line.substr(0, 12);
  }
  EXPECT_NE(states.Out.find("11:59:59.000 state WaitStartTime\n12:00:00.000 slot 00:00 qrss"),
            std::string::npos)
      << states.Out;
}

TEST_F(TimetableCli, SimulateRefusesWhatTheTimetableCannotUse) {
  struct Case {
    std::vector<std::string> Args;
    std::string Err;
  };
  std::ofstream(FDir / "bad.ini") << "[timetable]\ncycle=60\nslot=00:00 qrss text=3\n";
  const Case cases[] = {
      {{"simulate", "--timetable", "bad.ini"},
       "vorel-cli: bad.ini line 3 slot=00:00 qrss text=3: text 3 is empty\n"},
      {{"simulate", "--timetable", "tt.ini", "--later", "120000"},
       "vorel-cli: simulate --later is for one text: a timetable's slots start at their instants in one "
       "cycle of UTC\n"},
      {{"simulate", "--timetable", "tt.ini", "--tz", "Europe/Brussels"},
       "vorel-cli: simulate --tz is for one text: a timetable's slots start at their instants in one cycle "
       "of UTC\n"},
  };
  for (const Case& c : cases) {
    const Result r = Cli(With(c.Args));
    EXPECT_EQ(r.Status, 2) << c.Args.back();
    EXPECT_EQ(r.Out, "") << c.Args.back();
    EXPECT_EQ(r.Err, c.Err) << c.Args.back();
  }
}

}  // namespace
