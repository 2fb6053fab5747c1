// Start > Timetable, and Start > Now while [timetable] enabled=1: the
// timetable of vorel.ini checked before anything is keyed, each refusal
// naming its slot, and handed to the transmission window as its plan.
#include <gtest/gtest.h>

#include <QMenu>
#include <QMessageBox>
#include <string>
#include <vector>

#include "support/ClockPrompt.h"
#include "support/SideConfigText.h"
#include "timetable/StationSettings.h"
#include "ui/main/MainWindowRig.h"

namespace vorel::testing {
namespace {

// QRSS1 a minute into a 10-minute cycle, WSPR-2 at :04.
const std::string Cycle = "cycle=10\nslot=01:00 qrss dot=1000 text=1\nslot=04:00 wspr-2\n";

struct StartCase {
  const char* Name;
  const char* Item;     // the Start menu's
  const char* Enabled;  // [timetable] enabled=; "" none; nullptr: no [timetable] at all
  const char* Extra;    // after the cycle's two slot= lines
  const char* Shown;    // what the main window opened; "" nothing
  const char* Error;    // what the "Error" message says; "" none
  friend void PrintTo(const StartCase& c, std::ostream* os) { *os << c.Name; }
};

const StartCase StartCases[] = {
    {"NowFollowsTheTimetable", "Now", "1", "", "timetable 2 slots", ""},
    {"TimetableWhileItIsOff", "Timetable", "0", "", "timetable 2 slots", ""},
    {"NowSendsTheTextWhileItIsOff", "Now", "0", "", "KeyForm 0", ""},
    {"NowWithoutATimetable", "Now", nullptr, "", "KeyForm 0", ""},
    {"NowWhenNotKnownWhichIsMeant", "Now", "yes", "", "",
     "vorel.ini line 7 [timetable] enabled=yes: use 1 (the timetable is sent) or 0 (it is not)"},
    {"NowRefusesADigitalSlotOffItsPeriod", "Now", "1", "slot=07:00 fst4w-120\n", "",
     "vorel.ini line 11 slot=07:00 fst4w-120: FST4W-120 starts on the boundary of its period"},
    {"TimetableRefusesASlotThatRunsIntoTheNext", "Timetable", "", "slot=03:40 qrss dot=10000 text=2\n", "",
     "vorel.ini line 10 slot=03:40 qrss dot=10000 text=2: takes"},
    {"TimetableRefusesWhatTheSoundCardCannotSound", "Now", "1", "[audio]\noutput=default\ntone_hz=1500,37\n", "",
     "vorel.ini: [audio] tone_hz=1500,37: not a number of hertz"},
};

class TimetableStartTest : public ::testing::Test, protected MainWindowRig {
 protected:
  using MainWindowRig::Run;

  // vorel.ini: the station's [digital] (lines 1 to 5), then [timetable] from line 6.
  void Begin(const char* enabled, const std::string& extra = "") {
    std::string ini = timetable::StationDigital;
    if (enabled != nullptr)
      ini += "[timetable]\n" + (*enabled != 0 ? "enabled=" + std::string(enabled) + "\n" : "") + Cycle + extra;
    Side = testing_support::SideConfigOf(ini);
    ShowForm();
    Settings = timetable::StationSettings();  // the window loaded no VOREL.SET: the station's instead
    Settings.PortNumber = 1;
    Run.PortOpen = true;
  }
  void Trigger(const char* item) {
    for (QAction* action : Form->StartMenu.actions())
      if (action->text().remove('&') == QString::fromLatin1(item)) return action->trigger();
    ADD_FAILURE() << "no Start > " << item;
  }
};

class TimetableStarts : public TimetableStartTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(TimetableStarts, ChecksTheTimetableBeforeTheWindowSendsIt) {
  const StartCase& c = GetParam();
  Begin(c.Enabled, c.Extra);
  Trigger(c.Item);
  const std::vector<std::string> none;
  EXPECT_EQ(Windows.Shown, *c.Shown == 0 ? none : std::vector<std::string>{c.Shown});
  if (*c.Error == 0) {
    EXPECT_TRUE(Messages.Messages.empty()) << Messages.Messages.front().Text.toStdString();
  } else {
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_EQ(Messages.Messages[0].Caption, "Error");
    EXPECT_TRUE(Messages.Messages[0].Text.contains(QString::fromLatin1(c.Error)))
        << Messages.Messages[0].Text.toStdString();
  }
  if (std::string(c.Shown).starts_with("timetable")) {
    ASSERT_TRUE(Windows.Timetable);
    EXPECT_EQ(Windows.Timetable->CycleMinutes, 10);
    EXPECT_EQ(Windows.Timetable->Slots[0].Source.Text, "01:00 qrss dot=1000 text=1");
    EXPECT_EQ(Run.KeyFormMode, settings::KeyFormMode::Transmit);
    EXPECT_TRUE(Form->isVisible()) << "shown again once the transmission window closed";
  }
}

INSTANTIATE_TEST_SUITE_P(Starts, TimetableStarts, ::testing::ValuesIn(StartCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Every slot starts on its instant of UTC: a clock that runs free asks first.
TEST_F(TimetableStartTest, AnUnsynchronisedClockAsksFirst) {
  for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
    Windows.Shown.clear();
    Begin("1");
    Health.State = {.Known = true, .Synchronised = false, .EstimatedErrorUs = 16'000'000};
    ClockPrompt prompt(answer);
    Trigger("Now");
    EXPECT_EQ(prompt.Asked,
              "The clock is not synchronised: the transmission may start off its instant. Start anyway?");
    EXPECT_EQ(Windows.Shown.size(), answer == QMessageBox::Yes ? 1u : 0u);
  }
}

}  // namespace
}  // namespace vorel::testing
