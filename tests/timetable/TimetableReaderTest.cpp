/*
 * Pins down how timetable text becomes slots and how slots become text again. The slot tests hand
 * single lines to ReadSlot and compare the parsed fields or the exact problem texts, and hold
 * SlotText to be its inverse. The file tests work one level up: a [timetable] section from
 * SideConfigOf or from a file in a TempDir goes through ReadTimetable or LoadTimetableFile, and
 * what was refused comes back in Problems with its file and line. The last test closes the loop by
 * loading, changing, writing and saving a vorel.ini. Messages are compared word for word, so
 * rewording one in the reader means changing it here too.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "digital/BeaconMessage.h"
#include "support/SideConfigText.h"
#include "support/TempDir.h"
#include "timetable/TimetableReader.h"

namespace vorel::timetable {
namespace {

namespace fs = std::filesystem;
using testing_support::SideConfigOf;

// A file that cannot be opened gives an empty string, so a missing file shows up as a text
// mismatch in the caller's comparison.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Slot lines as an operator writes them, and what each sends.
TEST(TimetableSlot, ReadsStartModeAndOptions) {
  // Fields of Morse that a case leaves out keep the defaults of MorseOptions, so each case also
  // checks that options absent from the line stay at their defaults.
  struct Case {
    const char* Text;
    std::int32_t StartSeconds;
    SlotMode Mode;
    MorseOptions Morse;
  };
  // ratio= and variant= share ModeVariant: a ratio is stored as its number, while half, single and
  // double become 0, 1 and 2. Minutes count into the cycle and may pass 59, so 95:00 is 5700 s and
  // 1439:59 is 86399 s, the last second of a day. Mode and option words match in either case, and
  // runs of blanks or a tab separate the parts.
  const Case cases[] = {
      {"00:00 qrss ratio=3 dot=3000 text=1",
       0,
       SlotMode::Qrss,
       {.ModeVariant = 3, .DotLengthMs = 3000, .SelectedText = 1}},
      {"20:00 dfcw variant=single dot=10000 text=2",
       1200,
       SlotMode::Dfcw,
       {.ModeVariant = 1, .DotLengthMs = 10000, .SelectedText = 2}},
      {"20:00 DFCW Variant=Half gap=500 startid=1 stopid=0",
       1200,
       SlotMode::Dfcw,
       {.ModeVariant = 0, .KeyGapMs = 500, .StartId = true, .StopId = false}},
      {"05:30   fskcw\tratio=2", 330, SlotMode::Fskcw, {.ModeVariant = 2}},
      {"1439:59 qrss", 1439 * 60 + 59, SlotMode::Qrss, {}},
      {"95:00 dfcw variant=double", 95 * 60, SlotMode::Dfcw, {.ModeVariant = 2}},
  };
  for (const Case& c : cases) {
    const SlotRead read = ReadSlot(c.Text);
    // The streamed message is evaluated only when the assertion fails, so front() is not called on
    // an empty list.
    ASSERT_TRUE(read.Problems.empty()) << c.Text << ": " << read.Problems.front();
    EXPECT_EQ(read.Parsed.StartSeconds, c.StartSeconds) << c.Text;
    EXPECT_EQ(read.Parsed.Mode, c.Mode) << c.Text;
    EXPECT_EQ(read.Parsed.Morse.ModeVariant, c.Morse.ModeVariant) << c.Text;
    EXPECT_EQ(read.Parsed.Morse.DotLengthMs, c.Morse.DotLengthMs) << c.Text;
    EXPECT_EQ(read.Parsed.Morse.KeyGapMs, c.Morse.KeyGapMs) << c.Text;
    EXPECT_EQ(read.Parsed.Morse.SelectedText, c.Morse.SelectedText) << c.Text;
    EXPECT_EQ(read.Parsed.Morse.StartId, c.Morse.StartId) << c.Text;
    EXPECT_EQ(read.Parsed.Morse.StopId, c.Morse.StopId) << c.Text;
  }
}

TEST(TimetableSlot, ReadsEveryDigitalModeAndItsMessage) {
  // Looping over AllDigitalModes with ModeWord brings a mode added to that list under this test
  // without an edit here.
  for (const digital::DigitalMode mode : digital::AllDigitalModes) {
    const std::string text =
        std::string("10:00 ") + digital::ModeWord(mode) + " call=K1ABC grid=FN42 dbm=30 audio_hz=1400.5";
    const SlotRead read = ReadSlot(text);
    ASSERT_TRUE(read.Problems.empty()) << text << ": " << read.Problems.front();
    EXPECT_EQ(read.Parsed.Mode, SlotMode::Digital);
    EXPECT_EQ(read.Parsed.Digital, mode);
    EXPECT_EQ(read.Parsed.DigitalMessage.Call, "K1ABC");
    EXPECT_EQ(read.Parsed.DigitalMessage.Grid, "FN42");
    EXPECT_EQ(read.Parsed.DigitalMessage.Dbm, 30);
    // Audio frequencies are held in hundredths of a hertz: 1400.5 Hz is 140050. The next check
    // sends the slot through SlotText and back, which would lose the half hertz if the text were
    // written in whole hertz.
    EXPECT_EQ(read.Parsed.DigitalMessage.AudioCentiHz, 140'050);
    EXPECT_EQ(ReadSlot(SlotText(read.Parsed)).Parsed.DigitalMessage.AudioCentiHz, 140'050)
        << SlotText(read.Parsed);
  }
  // Mode words are read in either case, and a digital slot may leave out its message options
  // altogether.
  const SlotRead upper = ReadSlot("10:00 FST4W-300");
  EXPECT_TRUE(upper.Problems.empty());
  EXPECT_EQ(upper.Parsed.Digital, digital::DigitalMode::Fst4w300);
}

// Every part that cannot be used is named, each on its own: none is skipped or guessed.
TEST(TimetableSlot, NamesEveryPartItCannotUse) {
  // The whole list is compared, so a missing, extra or reordered problem fails the case. Problems
  // stand in the order of the parts in the line.
  struct Case {
    const char* Text;
    std::vector<std::string> Problems;
  };
  // Several cases sit just past a limit: 1440:00 is one second after the last start accepted,
  // dot=3600001 is 1 ms over and text=11 one over. Seconds need two digits, so 10:5 is refused
  // rather than read as 10:05. For values the digital code judges, the reason is taken from
  // DbmProblem, CallProblem and GridProblem, so that wording is not repeated here.
  const Case cases[] = {
      {"", {"no start MM:SS and no mode"}},
      {"10:00",
       {"no mode after the start (qrss, dfcw, fskcw, wspr-2, fst4w-120, fst4w-300, fst4w-900, fst4w-1800)"}},
      {"10 qrss", {"'10' is not a start MM:SS into the cycle"}},
      {"10:60 qrss", {"'10:60' is not a start MM:SS into the cycle"}},
      {"10:5 qrss", {"'10:5' is not a start MM:SS into the cycle"}},
      {"-1:00 qrss", {"'-1:00' is not a start MM:SS into the cycle"}},
      {"1440:00 qrss", {"'1440:00' is not a start MM:SS into the cycle"}},
      {"10:00 psk31",
       {"'psk31' is not a mode (qrss, dfcw, fskcw, wspr-2, fst4w-120, fst4w-300, fst4w-900, fst4w-1800)"}},
      {"10:00 wspr",
       {"'wspr' is not a mode (qrss, dfcw, fskcw, wspr-2, fst4w-120, fst4w-300, fst4w-900, fst4w-1800)"}},
      {"00:00 qrss ratio=4", {"ratio=4 is not a dash/dot ratio: 2 or 3"}},
      {"00:00 qrss variant=single", {"qrss has no option variant= (ratio, dot, text, startid, stopid)"}},
      {"00:00 fskcw gap=100", {"fskcw has no option gap= (ratio, dot, text, startid, stopid)"}},
      {"00:00 dfcw ratio=3", {"dfcw has no option ratio= (variant, dot, gap, text, startid, stopid)"}},
      {"00:00 dfcw variant=triple",
       {"variant=triple is not a DFCW variant: single, double or half (the space between characters)"}},
      {"00:00 qrss dot=3s", {"dot=3s is not a dot length in whole ms from 1 to 3600000"}},
      {"00:00 qrss dot=0", {"dot=0 is not a dot length in whole ms from 1 to 3600000"}},
      {"00:00 qrss dot=3600001", {"dot=3600001 is not a dot length in whole ms from 1 to 3600000"}},
      {"00:00 dfcw gap=-5", {"gap=-5 is not a key gap in whole ms from 0 to 3600000"}},
      {"00:00 qrss text=11", {"text=11 is not a text number from 1 to 10"}},
      {"00:00 qrss text=", {"text= is not a text number from 1 to 10"}},
      {"00:00 qrss startid=yes", {"startid=yes is neither 1 (sent) nor 0 (not sent)"}},
      {"00:00 qrss dot=3000 dot=6000", {"dot= is given twice"}},
      {"00:00 qrss dot", {"'dot' is not an option key=value"}},
      {"00:00 qrss =3", {"'=3' is not an option key=value"}},
      {"00:00 qrss ratio=1 text=0 dot=x",
       {"ratio=1 is not a dash/dot ratio: 2 or 3", "text=0 is not a text number from 1 to 10",
        "dot=x is not a dot length in whole ms from 1 to 3600000"}},
      {"10:00 wspr-2 dbm=38",
       {"dbm=38 cannot be sent: " + digital::DbmProblem(38, digital::DigitalMode::Wspr2)}},
      {"10:00 fst4w-300 call=G4ABC/P", {"call=G4ABC/P cannot be sent: " + digital::CallProblem("G4ABC/P")}},
      {"10:00 fst4w-300 grid=IO91WM", {"grid=IO91WM cannot be sent: " + digital::GridProblem("IO91WM")}},
      {"10:00 fst4w-300 audio_hz=50", {"audio_hz=50 is not a frequency from 100 to 5000 Hz"}},
      {"10:00 fst4w-300 dot=3000", {"fst4w-300 has no option dot= (call, grid, dbm, audio_hz)"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadSlot(c.Text).Problems, c.Problems) << "slot=" << c.Text;
  // WSPR's power steps are WSPR's: FST4W carries any whole dBm.
  EXPECT_TRUE(ReadSlot("10:00 fst4w-300 dbm=38").Problems.empty());
}

// What SlotText writes reads back as the same slot, for every option.
TEST(TimetableSlot, WrittenTextReadsBackAsTheSameSlot) {
  // The comparison is on text, so these lines must use the spacing and option order SlotText
  // writes. An option that was not given must stay absent, whereas startid=0 must be written out:
  // the two are different settings.
  const char* texts[] = {
      "00:00 qrss ratio=3 dot=3000 text=1",
      "20:00 dfcw variant=half dot=10000 gap=500 text=2 startid=1 stopid=0",
      "05:30 fskcw ratio=2 startid=0 stopid=1",
      "10:00 fst4w-1800 call=G4ABC grid=IO91 dbm=37 audio_hz=1500.25",
      "1000:00 qrss",
  };
  for (const char* text : texts) {
    const SlotRead first = ReadSlot(text);
    ASSERT_TRUE(first.Problems.empty()) << text;
    EXPECT_EQ(SlotText(first.Parsed), text);
  }
}

// The example an operator starts from: a cycle of mixed slots.
TEST(TimetableFile, ReadsVorelIniTimetable) {
  const settings::SideConfig side = SideConfigOf(
      "[timetable]\n"
      "enabled=1\n"
      "cycle=60\n"
      "slot=00:00 qrss ratio=3 dot=3000 text=1\n"
      "slot=10:00 fst4w-300   ; the LF listeners\n"
      "slot=20:00 dfcw variant=single dot=10000 text=2\n"
      "slot=30:00 qrss ratio=3 dot=3000 text=1\n"
      "slot=40:00 wspr-2\n"
      "slot=42:00 wspr-2\n");
  // The second argument is the directory a relative file= is looked up in; this section names no
  // file.
  const Timetable table = ReadTimetable(side, "/nowhere");
  EXPECT_TRUE(table.Problems.empty()) << table.Problems.front();
  EXPECT_TRUE(table.Enabled);
  EXPECT_EQ(table.CycleMinutes, 60);
  // Stops the test here on a wrong count, since the checks below index up to Slots[5].
  ASSERT_EQ(table.Slots.size(), 6u);
  // Text ends before the trailing comment and the blanks in front of it, so names built from it
  // stay short.
  EXPECT_EQ(table.Slots[1].Text, "10:00 fst4w-300");
  EXPECT_EQ(table.Slots[1].FileLine, 5u);
  EXPECT_EQ(SlotName(table, table.Slots[1]), "vorel.ini line 5 slot=10:00 fst4w-300");
  EXPECT_EQ(table.Slots[5].StartSeconds, 42 * 60);
}

TEST(TimetableFile, CycleDividesADay) {
  struct Case {
    const char* Minutes;
    bool Allowed;
  };
  // The minutes must divide 1440 without remainder: 45 goes 32 times and 96 goes 15 times, but 50
  // leaves 40 and 7 leaves 5. 2880 is a multiple of a day, not a divisor. Text after the number,
  // even .0, makes the value unusable.
  const Case cases[] = {{"10", true},   {"15", true},    {"45", true},    {"96", true},
                        {"1440", true}, {"1", true},     {"7", false},    {"11", false},
                        {"50", false},  {"0", false},    {"1441", false}, {"2880", false},
                        {"-60", false}, {"60.0", false}, {"", false},     {"60 min", false}};
  for (const Case& c : cases) {
    const Timetable table = ReadTimetable(
        SideConfigOf(std::string("[timetable]\ncycle=") + c.Minutes + "\nslot=00:00 qrss\n"), "/nowhere");
    EXPECT_EQ(table.Problems.empty(), c.Allowed) << c.Minutes;
    // A refused cycle leaves CycleMinutes at 0. The conditional also keeps std::stoi away from the
    // refused texts, among them the empty one, on which it would throw.
    EXPECT_EQ(table.CycleMinutes, c.Allowed ? std::stoi(c.Minutes) : 0) << c.Minutes;
  }
  // 1440 = 2^5 x 3^2 x 5 has (5 + 1)(2 + 1)(1 + 1) divisors.
  int allowed = 0;
  // The range takes in zero and the negative divisors, which a bare remainder test would divide by
  // or let through, and runs on past 1440.
  for (std::int32_t minutes = -1440; minutes <= 3000; ++minutes) allowed += CycleAllowed(minutes) ? 1 : 0;
  EXPECT_EQ(allowed, 36);
}

TEST(TimetableFile, NamesEveryKeyItCannotUse) {
  struct Case {
    const char* Name;
    std::string Text;
    std::vector<std::string> Problems;
  };
  // Some cases also fix what is not reported. A misspelt slots= is named, but the good slot=
  // beside it still counts, so no missing slot is added. An empty file= gives one problem, without
  // complaints about the absent cycle and slots. A cycle= beside file= gives two, the clash first
  // and then the file that is not there.
  const Case cases[] = {
      {"bad cycle",
       "[timetable]\ncycle=7\nslot=00:00 qrss\n",
       {"vorel.ini line 2 [timetable] cycle=7: not a cycle of whole minutes that divides a day (10, 15, 20, "
        "30, 60, "
        "120 ... 1440)"}},
      {"no cycle",
       "[timetable]\nslot=00:00 qrss\n",
       {"vorel.ini [timetable] has no cycle=: give the cycle's minutes"}},
      {"no slot", "[timetable]\ncycle=60\n", {"vorel.ini [timetable] has no slot=: give at least one"}},
      {"unknown key",
       "[timetable]\ncycle=60\nslots=00:00 qrss\nslot=10:00 qrss\n",
       {"vorel.ini line 3 [timetable] slots=00:00 qrss: [timetable] has no such key (enabled, cycle, slot, "
        "file)"}},
      {"bad slot",
       "[timetable]\ncycle=60\nslot=00:00 qrss\nslot=10:00 qrss dot=fast\n",
       {"vorel.ini line 4 slot=10:00 qrss dot=fast: dot=fast is not a dot length in whole ms from 1 to "
        "3600000"}},
      {"beside file",
       "[timetable]\nfile=other.ini\ncycle=60\n",
       {"vorel.ini line 3 [timetable] cycle=60: stands beside file=other.ini: give the cycle and the slots "
        "in one "
        "place",
        "/nowhere/other.ini: there is no timetable file to read"}},
      {"empty file", "[timetable]\nfile=\n", {"vorel.ini line 2 [timetable] file=: names no file"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReadTimetable(SideConfigOf(c.Text), "/nowhere").Problems, c.Problems) << c.Name;
}

TEST(TimetableFile, EnabledIsOneOrZero) {
  // Problem is compared with ChoiceProblem, which is kept apart from Problems: an unusable
  // enabled= reads as off, yet the cycle and slots are still read without a problem.
  struct Case {
    const char* Line;
    bool Enabled;
    std::string Problem;
  };
  const Case cases[] = {
      {"", false, ""},
      {"enabled=1\n", true, ""},
      {"enabled=0\n", false, ""},
      {"enabled=yes\n", false,
       "vorel.ini line 2 [timetable] enabled=yes: use 1 (the timetable is sent) or 0 (it is not)"},
      {"enabled=\n", false,
       "vorel.ini line 2 [timetable] enabled=: use 1 (the timetable is sent) or 0 (it is not)"},
  };
  for (const Case& c : cases) {
    const Timetable table = ReadTimetable(
        SideConfigOf(std::string("[timetable]\n") + c.Line + "cycle=60\nslot=00:00 qrss\n"), "/nowhere");
    EXPECT_EQ(table.Enabled, c.Enabled) << c.Line;
    EXPECT_EQ(table.ChoiceProblem, c.Problem) << c.Line;
    EXPECT_TRUE(table.Problems.empty()) << c.Line;
  }
}

// file= and --timetable read a file of the same syntax; enabled= stays vorel.ini's.
TEST(TimetableFile, ReadsANamedFile) {
  testing_support::TempDir dir;
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before it is read below.
  std::ofstream(dir / "tt.ini")
      << "; night plan\n[timetable]\ncycle=30\nslot=00:00 qrss\nslot=10:00 wspr-2\n";
  const Timetable viaIni = ReadTimetable(SideConfigOf("[timetable]\nenabled=1\nfile=tt.ini\n"), dir.Path());
  EXPECT_TRUE(viaIni.Problems.empty()) << viaIni.Problems.front();
  EXPECT_TRUE(viaIni.Enabled);
  EXPECT_EQ(viaIni.CycleMinutes, 30);
  ASSERT_EQ(viaIni.Slots.size(), 2u);
  EXPECT_EQ(SlotName(viaIni, viaIni.Slots[1]), (dir / "tt.ini").string() + " line 5 slot=10:00 wspr-2");

  const Timetable named = LoadTimetableFile(dir / "tt.ini");
  EXPECT_TRUE(named.Problems.empty());
  EXPECT_EQ(named.Slots.size(), 2u);

  // The cycle and slot here are good, so the one problem comes from file= alone: a timetable file
  // cannot lead on to another.
  std::ofstream(dir / "nested.ini") << "[timetable]\ncycle=30\nslot=00:00 qrss\nfile=tt.ini\n";
  EXPECT_EQ(
      LoadTimetableFile(dir / "nested.ini").Problems,
      std::vector<std::string>{(dir / "nested.ini").string() +
                               " line 4 [timetable] file=tt.ini: a timetable file names no other: give its "
                               "cycle and slots here"});
  std::ofstream(dir / "other.ini") << "[digital]\nmode=wspr-2\n";
  EXPECT_EQ(LoadTimetableFile(dir / "other.ini").Problems,
            std::vector<std::string>{(dir / "other.ini").string() +
                                     " has no [timetable] section with its cycle= and slot= lines"});
  // This file has no slot= either, but the repeated key is the one problem reported.
  std::ofstream(dir / "twice.ini") << "[timetable]\ncycle=30\ncycle=60\n";
  const Timetable twice = LoadTimetableFile(dir / "twice.ini");
  ASSERT_EQ(twice.Problems.size(), 1u);
  EXPECT_EQ(twice.Problems[0],
            (dir / "twice.ini").string() + " line 3 sets [timetable] cycle again (line 2 set it first)");
}

// The program rewrites the timetable: the operator's comments stay.
TEST(TimetableFile, RewriteKeepsComments) {
  testing_support::TempDir dir;
  const std::string before =
      "[timetable]\n"
      "enabled=1\n"
      "cycle=60          ; an hour\n"
      "slot=00:00 qrss   ; grabbers\n"
      "; digital\n"
      "slot=10:00 wspr-2 ; WSPR\n"
      "[sound]\n"
      "output=none\n";
  std::ofstream(dir / "vorel.ini") << before;
  // The same SideConfig must be loaded, rewritten and saved, because it holds the comments and the
  // other sections; the Timetable read from it carries slot texts without their comments.
  settings::SideConfig side;
  ASSERT_TRUE(side.Load(dir / "vorel.ini"));
  Timetable table = ReadTimetable(side, dir.Path());
  ASSERT_TRUE(table.Problems.empty());
  // One change of each kind: a value replaced, a slot given an option it did not have, and a slot
  // added that has no line in the file yet.
  table.CycleMinutes = 30;
  table.Slots[0].Morse.DotLengthMs = 6000;
  table.Slots.push_back(ReadSlot("20:00 fst4w-120").Parsed);
  WriteTimetable(side, table);
  ASSERT_TRUE(side.Save(dir / "vorel.ini"));
  // The blanks before a comment are kept as they were, so the comment moves right when its value
  // grows, as after dot=6000. The added slot goes below the last slot line, not to the end of the
  // file, where it would fall under [sound].
  EXPECT_EQ(ReadText(dir / "vorel.ini"),
            "[timetable]\n"
            "enabled=1\n"
            "cycle=30          ; an hour\n"
            "slot=00:00 qrss dot=6000   ; grabbers\n"
            "; digital\n"
            "slot=10:00 wspr-2 ; WSPR\n"
            "slot=20:00 fst4w-120\n"
            "[sound]\n"
            "output=none\n");
}

}  // namespace
}  // namespace vorel::timetable
